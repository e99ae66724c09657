// The line protocol of hamlib's daemons over a real socket of 127.0.0.1:
// the test plays the daemon, answering in pieces, with errors, slowly, or
// not at all, and drives the link as the frame's poll does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "control/control.h"
#include "control/link.h"
#include "control/pointing.h"
#include "control/steer.h"
#include "helpers.h"
#include "observer/clock.h"

namespace {

long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000;
}

// A listening socket on a free port of 127.0.0.1; closed with the fixture.
struct Daemon : ::testing::Test {
    int server = -1, peer = -1;
    int port = 0;
    void SetUp() override
    {
        server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(server, (sockaddr *)&a, sizeof a), 0);
        ASSERT_EQ(listen(server, 2), 0);
        socklen_t n = sizeof a;
        getsockname(server, (sockaddr *)&a, &n);
        port = ntohs(a.sin_port);
        ASSERT_TRUE(link_address(link_rotator, ("127.0.0.1:" + std::to_string(port)).c_str()));
    }
    void TearDown() override
    {
        link_close_all();
        if (peer >= 0)
            close(peer);
        close(server);
    }
    // Frames of the program for up to `ms`: ticks and the poll, until `done`.
    template <class F> void frames(long ms, F done)
    {
        long end = now_ms() + ms;
        while (now_ms() < end && !done()) {
            link_tick(link_rotator, now_ms());
            pollfd fds[watch_room_here];
            int n = link_fill(fds, watch_room_here);
            poll(fds, (nfds_t)n, 10);
            link_serve(fds, n);
        }
    }
    static constexpr int watch_room_here = 4;
    void connect_and_accept()
    {
        unsigned before = link_session(link_rotator);
        frames(500, [&] { return link_session(link_rotator) != before; });
        ASSERT_NE(link_session(link_rotator), before);
        peer = accept(server, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        ASSERT_TRUE(link_idle(link_rotator));
    }
    std::string received()
    {
        char text[256];
        ssize_t n = recv(peer, text, sizeof text - 1, MSG_DONTWAIT);
        return n > 0 ? std::string(text, (size_t)n) : "";
    }
    void say(const char *text) { ASSERT_EQ(send(peer, text, strlen(text), 0), (ssize_t)strlen(text)); }
};

TEST_F(Daemon, AnswersOfEachKindEvenInPieces)
{
    connect_and_accept();
    const struct {
        const char *command;
        int kind, values;
        const char *pieces[3];   // what the daemon writes, one write each
        int report;
        int lines;
        const char *last;
    } cases[] = {
        {"p", answer_values, 2, {"123.40\n", "45.", "60\n"}, 0, 2, "45.60"},
        {"P 10.00 20.00", answer_report, 0, {"RPRT 0\n", nullptr, nullptr}, 0, 1, "RPRT 0"},
        {"P 500.00 10.00", answer_report, 0, {"RPRT -1\n", nullptr, nullptr}, -1, 1, "RPRT -1"},
        {"p", answer_values, 2, {"RPRT -11\n", nullptr, nullptr}, -11, 1, "RPRT -11"},   // a get that fails
        {"\\dump_state", answer_done, 0, {"1\n1\nmin_az=-180.000000\r\n", "max_az=450.000000\n", "done\n"}, 0, 5, "done"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(link_send(link_rotator, c.command, c.kind, c.values, now_ms())) << c.command;
        EXPECT_FALSE(link_idle(link_rotator));
        frames(200, [&] { return !received().empty(); });
        for (const char *piece : c.pieces) {
            if (!piece)
                break;
            say(piece);
            frames(30, [] { return false; });   // the next piece comes in another frame
        }
        frames(300, [&] { return link_idle(link_rotator); });
        EXPECT_TRUE(link_answered(link_rotator)) << c.command;
        EXPECT_FALSE(link_answered(link_rotator)) << "once only";
        EXPECT_EQ(link_report(link_rotator), c.report) << c.command;
        EXPECT_EQ(link_lines(link_rotator), c.lines) << c.command;
        EXPECT_STREQ(link_line(link_rotator, c.lines - 1), c.last) << c.command;
        EXPECT_STREQ(link_problem(link_rotator), "") << c.command;
    }
}

TEST_F(Daemon, LostWhenSilentSlowOrClosedMidLineAndTriedAgainAfterFiveSeconds)
{
    const struct {
        const char *what;
        const char *says;   // before it goes quiet, or closes when `closes`
        int closes;
        const char *problem;
    } cases[] = {
        {"never answering", "", 0, "no answer, trying again"},
        {"half an answer, then nothing", "12", 0, "no answer, trying again"},
        {"closing in the middle of a line", "12", 1, "connection closed, trying again"},
    };
    for (const auto &c : cases) {
        connect_and_accept();
        long sent = now_ms();
        ASSERT_TRUE(link_send(link_rotator, "p", answer_values, 2, sent));
        if (c.says[0])
            say(c.says);
        if (c.closes) {
            close(peer);
            peer = -1;
        }
        frames(answer_ms + 500, [&] { return link_problem(link_rotator)[0] != '\0'; });
        long lost = now_ms();
        EXPECT_STREQ(link_problem(link_rotator), c.problem) << c.what;
        EXPECT_FALSE(link_answered(link_rotator)) << c.what;
        if (!c.closes) {
            EXPECT_GE(lost - sent, answer_ms) << c.what << ": a second to answer";
            EXPECT_LT(lost - sent, answer_ms + 500) << c.what;
        }
        if (peer >= 0)
            close(peer);
        peer = -1;
        // Not again before 5 s have passed; then once.
        unsigned before = link_session(link_rotator);
        frames(retry_ms - 300, [&] { return link_session(link_rotator) != before; });
        EXPECT_EQ(link_session(link_rotator), before) << c.what << ": too soon";
        frames(1000, [&] { return link_session(link_rotator) != before; });
        EXPECT_NE(link_session(link_rotator), before) << c.what << ": not tried again";
        peer = accept(server, nullptr, nullptr);
        close(peer);
        peer = -1;
        link_close_all();
        ASSERT_TRUE(link_address(link_rotator, ("127.0.0.1:" + std::to_string(port)).c_str()));
    }
}

TEST_F(Daemon, FloodOfOutputIsCutOffAndEveryFrameComesBack)
{
    // A daemon that writes without end, faster than it is read: each frame
    // must come back, and the connection is given up as broken.
    connect_and_accept();
    std::atomic<bool> stop{false};
    int to = peer;
    std::thread flood([&] {
        static const std::string chunk(65536, '\n');
        while (!stop && send(to, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
        }
    });
    long longest = 0, end = now_ms() + 1500;
    while (now_ms() < end && link_problem(link_rotator)[0] == '\0') {
        long start = now_ms();
        link_tick(link_rotator, start);
        pollfd fds[watch_room_here];
        int n = link_fill(fds, watch_room_here);
        poll(fds, (nfds_t)n, 10);
        link_serve(fds, n);
        longest = std::max(longest, now_ms() - start);
        if (longest > 500)
            break;
    }
    stop = true;
    shutdown(peer, SHUT_RDWR);
    flood.join();
    EXPECT_LT(longest, 100) << "a frame held up by the flood, ms";
    EXPECT_STREQ(link_problem(link_rotator), "too much output, trying again");
}

TEST(Link, RefusedAndAddresses)
{
    const struct {
        const char *text;
        int ok;
        const char *where;
    } addresses[] = {
        {"4533", 1, "localhost:4533"}, {"127.0.0.1:4532", 1, "127.0.0.1:4532"}, {"[::1]:4533", 1, "::1:4533"},
        {"localhost:65535", 1, "localhost:65535"}, {"70000", 0, ""}, {":4533", 0, ""}, {"host:", 0, ""},
        {"0", 0, ""}, {"45x", 0, ""}, {"no.such.host.invalid:4533", 0, ""},
    };
    for (const auto &a : addresses) {
        EXPECT_EQ(link_address(link_radio, a.text), a.ok) << a.text;
        if (a.ok) {
            EXPECT_STREQ(link_where(link_radio), a.where) << a.text;
        }
    }
    // Nothing listens on a port just freed: refused, said at once.
    ASSERT_TRUE(link_address(link_radio, ("127.0.0.1:" + std::to_string(freed_port())).c_str()));
    long end = now_ms() + 500;
    while (now_ms() < end && !link_problem(link_radio)[0]) {
        link_tick(link_radio, now_ms());
        pollfd fds[4];
        int k = link_fill(fds, 4);
        poll(fds, (nfds_t)k, 10);
        link_serve(fds, k);
    }
    EXPECT_STREQ(link_problem(link_radio), "connection refused, trying again");
    link_close_all();
}


// The station control as the frame drives it (control_step, the poll,
// control_serve) against a daemon the test plays on a free port of
// 127.0.0.1: `reply` answers each command line the control sends.
struct Played {
    int server = -1, peer = -1;
    int port = 0;
    std::string input;
    Played()
    {
        server = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);   // accept never waits: the loop runs the link too
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(server, (sockaddr *)&a, sizeof a), 0);
        EXPECT_EQ(listen(server, 4), 0);
        socklen_t size = sizeof a;
        getsockname(server, (sockaddr *)&a, &size);
        port = ntohs(a.sin_port);
    }
    ~Played()
    {
        link_close_all();
        hang_up();
        close(server);
    }
    std::string where() const { return std::to_string(port); }
    void hang_up()
    {
        if (peer >= 0)
            close(peer);
        peer = -1;
        input.clear();
    }
    // Frames for up to `ms` until `done()`; returns done().
    template <class Reply, class Done> bool run(long ms, Reply reply, Done done)
    {
        long end = now_ms() + ms;
        while (now_ms() < end && !done()) {
            control_step();
            pollfd fds[4];
            int n = control_fill(fds, 4);
            poll(fds, (nfds_t)n, 10);
            control_serve(fds, n);
            if (peer < 0) {
                peer = accept4(server, nullptr, nullptr, SOCK_NONBLOCK);
                continue;
            }
            char text[256];
            ssize_t got = recv(peer, text, sizeof text, MSG_DONTWAIT);
            if (got > 0)
                input.append(text, (size_t)got);
            for (size_t nl; (nl = input.find('\n')) != std::string::npos; input.erase(0, nl + 1)) {
                std::string answer = reply(input.substr(0, nl));
                send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
        }
        return done();
    }
};

double wall_now()
{
    timespec w = wall_time();
    return (double)w.tv_sec + (double)w.tv_nsec / 1e9;
}

// A look at this moment, the range rate steady.
control_look look_here(int up, double az, double el, double rrate)
{
    return {wall_now(), up, az, el, rrate, 0};
}

std::string rotator_answer(const std::string &line, const std::string &position)
{
    if (line == "\\dump_state")
        return "1\n1\nmin_az=-180\nmax_az=450\nmin_el=0\nmax_el=90\ndone\n";
    return line == "p" ? position : "RPRT 0\n";
}

// The radio's dial read back as a number no radio holds (a daemon gone
// wrong), or not at all (a radio that cannot tell it): no offset is taken
// from it, and the radio is still tuned to the downlink as received, as the
// status line says.
TEST(Control, DialReadBackOutOfReachIsNoTurnOfTheDial)
{
    Played daemon;
    ASSERT_TRUE(take_radio(daemon.where().c_str()));
    const char *answers[] = {"1e308", "-1e308", "1e400", "-145800000", "1e15", "RPRT -11"};
    int k = 0;
    for (const char *answer : answers) {
        control_follow(0, ("DIAL" + std::to_string(k++)).c_str(), 145.8e6, 0);
        control_where(look_here(1, 0, 45, 0));   // no range rate: the downlink as it is
        std::string sent_f, retuned = "F " + std::to_string(received_hz(145.8e6, 1));
        int reads = 0;
        auto reply = [&](const std::string &line) {
            if (line == "f" && ++reads == 1)
                control_where(look_here(1, 0, 45, 1));   // moving away at 1 km/s: the downlink retuned
            if (line[0] == 'F')
                sent_f = line;
            return line == "f" ? std::string(answer) + "\n" : std::string("RPRT 0\n");
        };
        daemon.run(3000, reply, [&] { return reads >= 2 && sent_f == retuned; });
        EXPECT_GE(reads, 2) << answer;
        EXPECT_EQ(sent_f, retuned) << answer;
        EXPECT_NE(strstr(control_status(), "Radio 145.7995"), nullptr) << answer << ": " << control_status();
    }
}

// Limits from \dump_state that no rotator has (ends the wrong way round,
// numbers out of any reach): the plain ones stand, and the antenna is sent
// where the satellite is; a position read back out of any reach is not shown.
TEST(Control, AbsurdRotatorLimitsAreNotUsed)
{
    Played daemon;
    const char *limits[] = {
        "min_az=400.0\nmax_az=-100.0\nmin_el=0\nmax_el=90\n",      // the ends the wrong way round
        "min_az=0\nmax_az=360\nmin_el=100\nmax_el=10\n",
        "min_az=0\nmax_az=360\nmin_el=1e308\nmax_el=1e308\n",      // out of any reach
        "min_az=0\nmax_az=360\nmin_el=-1e308\nmax_el=-1e300\n",
        "min_az=1e300\nmax_az=1e308\nmin_el=0\nmax_el=90\n",
        "min_az=0e400\nmax_az=360\nmin_el=0\nmax_el=90\n",          // 0 times infinity: not a number
    };
    int k = 0;
    for (const char *limit : limits) {
        // Each with a new connection, as from another daemon.
        ASSERT_TRUE(take_rotator(daemon.where().c_str()));
        control_follow(0, ("LIMITS" + std::to_string(k++)).c_str(), 0, 0);
        control_where(look_here(1, 100, 45, 0));
        std::string sent_p;
        auto reply = [&](const std::string &line) {
            if (line[0] == 'P')
                sent_p = line;
            return line == "\\dump_state" ? std::string("1\n1\n") + limit + "done\n"
                   : line == "p"           ? std::string("0e400\n1e308\n")   // no position either
                                           : std::string("RPRT 0\n");
        };
        daemon.run(2000, reply, [&] { return !sent_p.empty(); });
        EXPECT_EQ(sent_p, "P 100.00 45.00") << limit;
        double az, el;
        EXPECT_EQ(control_rotator_at(&az, &el), 0) << limit << ": a position out of any reach shown";
        link_close_all();
        daemon.hang_up();
    }
}

// A rotator that still takes P but whose p fails or answers with no
// position: row 17 says why, and neither it nor the plot shows the last
// position read as where the antenna is; nor one read more than 2 s ago.
// The antenna is steered on.
TEST(Control, RotatorReadBackThatFailsIsNotShown)
{
    Played daemon;
    ASSERT_TRUE(take_rotator(daemon.where().c_str()));
    const struct {
        const char *answer;   // to p
        const char *said;     // ends row 17's rotator part
    } cases[] = {
        {"RPRT -11\n", ": RPRT -11 to p"},
        {"nan\nnan\n", ": position not read"},
        {"-1000\n-1000\n", ": position not read"},
        {"\x1b[2J\x1b[31m\n1\n", ": position not read"},
        {"RPRT 0\n", ": position not read"},
    };
    int k = 0;
    for (const auto &c : cases) {
        control_follow(0, ("READ" + std::to_string(k++)).c_str(), 0, 0);
        control_where(look_here(1, 100, 45, 0));
        const char *position = "100.00\n45.00\n";
        std::string last_p;
        auto reply = [&](const std::string &line) {
            if (line[0] == 'P')
                last_p = line;
            return rotator_answer(line, position);
        };
        double az, el;
        ASSERT_TRUE(daemon.run(4000, reply, [&] { return strstr(control_status(), " at 100.0 45.0") != nullptr; }))
            << control_status();
        ASSERT_EQ(control_rotator_at(&az, &el), 1);
        // Read more than 2 s ago: not where the antenna is now.
        char later[part_size];
        rotator_status(later, sizeof later, monotonic_ms() + 2100, 0);
        EXPECT_EQ(strstr(later, " at "), nullptr) << later;
        EXPECT_EQ(rotator_at(&az, &el, monotonic_ms() + 2100), 0);

        position = c.answer;
        auto says = [&] {
            const char *s = control_status();
            size_t n = strlen(s), m = strlen(c.said);
            return n >= m && strcmp(s + n - m, c.said) == 0;
        };
        EXPECT_TRUE(daemon.run(4000, reply, says)) << c.said << ": " << control_status();
        EXPECT_EQ(control_rotator_at(&az, &el), 0) << c.said;
        EXPECT_EQ(strstr(control_status(), " at "), nullptr) << control_status();
        // Still steered: the satellite moved on, and so does the antenna.
        control_where(look_here(1, 110, 40, 0));
        EXPECT_TRUE(daemon.run(4000, reply, [&] { return last_p == "P 110.00 40.00"; })) << last_p;
        EXPECT_TRUE(says()) << control_status();
        // A good read again: shown again.
        position = "110.00\n40.00\n";
        EXPECT_TRUE(daemon.run(4000, reply, [&] { return strstr(control_status(), " at 110.0 40.0") != nullptr; }))
            << control_status();
    }
}

// A rotator whose daemon refuses beside a working radio: of its fault the
// words that name it, within columns 1 to 36, the radio's part from 39.
TEST(Control, RotatorFaultBesideTheRadioKeepsItsWords)
{
    Played radio_daemon;
    ASSERT_TRUE(take_rotator(("127.0.0.1:" + std::to_string(freed_port())).c_str()));
    ASSERT_TRUE(take_radio(radio_daemon.where().c_str()));
    control_follow(0, "ISS", 145.8e6, 0);
    control_where(look_here(1, 100, 45, 0));
    auto radio_reply = [](const std::string &line) {
        return line == "f" ? std::string("145800000\n") : std::string("RPRT 0\n");
    };
    const std::string rotator = "Rot: connection refused";
    auto shown = [&] {
        const std::string row = control_status();
        return row.size() > 38 && row.compare(0, 38, rotator + std::string(38 - rotator.size(), ' ')) == 0 &&
               row.compare(38, 6, "Radio ") == 0;
    };
    EXPECT_TRUE(radio_daemon.run(4000, radio_reply, shown)) << control_status();
}

// The followed satellite without a position (it decayed): row 17 says so
// for the rotator and the radio, which are left as they are.
TEST(Control, NoPositionIsSaidAndNothingSteered)
{
    Played rotator_daemon, radio_daemon;
    ASSERT_TRUE(take_rotator(rotator_daemon.where().c_str()));
    ASSERT_TRUE(take_radio(radio_daemon.where().c_str()));
    control_follow(0, "GONE", 145.8e6, 0);
    control_where(look_here(1, 100, 45, 0));
    int moves = 0, tunes = 0;
    auto rotator_reply = [&](const std::string &line) {
        moves += line[0] == 'P';
        return rotator_answer(line, "100.00\n45.00\n");
    };
    auto radio_reply = [&](const std::string &line) {
        tunes += line[0] == 'F';
        return line == "f" ? std::string("145800000\n") : std::string("RPRT 0\n");
    };
    auto both = [&](long ms, auto done) {
        long end = now_ms() + ms;
        while (now_ms() < end && !done()) {
            rotator_daemon.run(20, rotator_reply, [] { return false; });
            radio_daemon.run(20, radio_reply, [] { return false; });
        }
        return done();
    };
    ASSERT_TRUE(both(4000, [&] { return moves > 0 && tunes > 0; }));
    control_no_position();
    // Beside the radio's part, from column 39, the rotator's keeps to
    // columns 1 to 36: "Rot" for "Rotator" there.
    const std::string said = "Rot GONE no position at 100.0 45.0    Radio GONE no position";
    EXPECT_TRUE(both(4000, [&] { return said == control_status(); })) << control_status();
    const int moved = moves, tuned = tunes;
    control_where(look_here(1, 150, 20, 3));   // not taken: the look is of before
    control_no_position();
    both(1500, [] { return false; });
    EXPECT_EQ(moves, moved);
    EXPECT_EQ(tunes, tuned);
    EXPECT_EQ(said, control_status());
    // A position again: steered again.
    control_where(look_here(1, 150, 20, 3));
    EXPECT_TRUE(both(4000, [&] { return moves > moved && tunes > tuned; }));
    EXPECT_EQ(strstr(control_status(), "no position"), nullptr) << control_status();
}

timespec played_clock_at;
timespec played_clock(void)
{
    return played_clock_at;
}

// The frequencies are those of the moment they are sent: the look's range
// rate carried on by its change to the clock's reading then (up to a
// second on; a clock set back carries it nowhere).
TEST(Control, FrequenciesOfTheMomentTheyAreSent)
{
    Played daemon;
    ASSERT_TRUE(take_radio(daemon.where().c_str()));
    const double look_at = 1797939000.25;   // any moment
    const double rrate = -2.5, change = 0.15;   // km/s, km/s per second: near the closest approach
    const struct {
        double after;   // s from the look to the sending
        double carried; // s the range rate is carried on
    } cases[] = {{0, 0}, {0.051, 0.051}, {0.5, 0.5}, {4, 1}, {-3, 0}};
    int k = 0;
    for (const auto &c : cases) {
        double at = look_at + c.after;
        played_clock_at = timespec{(time_t)floor(at), (long)((at - floor(at)) * 1e9)};
        set_clock(played_clock);
        control_follow(0, ("MOMENT" + std::to_string(k++)).c_str(), 145.8e6, 2400.1e6);
        control_where({look_at, 1, 0, 45, rrate, change});
        std::string f, i;
        auto reply = [&](const std::string &line) {
            if (line[0] == 'F')
                f = line;
            if (line[0] == 'I')
                i = line;
            return line == "f" ? std::string("145800000\n") : std::string("RPRT 0\n");
        };
        daemon.run(3000, reply, [&] { return !f.empty() && !i.empty(); });
        const double now_rate = rrate + change * c.carried;
        EXPECT_EQ(f, "F " + std::to_string(received_hz(145.8e6, now_rate))) << c.after;
        EXPECT_EQ(i, "I " + std::to_string(uplink_hz(2400.1e6, now_rate))) << c.after;
    }
    set_clock(nullptr);
}

}   // namespace

namespace {

// A pass whose rise is `in` seconds away, from 300 through north to 60 at 30
// degrees up halfway.
pass_plan pass_in(double in)
{
    pass_plan p = {};
    p.known = 1;
    p.rise = wall_now() + in;
    p.set = p.rise + 600;
    p.samples = pass_samples;
    for (int k = 0; k < pass_samples; k++) {
        double s = (double)k / (pass_samples - 1);
        p.az[k] = fmod(300 + 120 * s, 360);
        p.el[k] = 30 * sin(M_PI * s);
    }
    return p;
}

// Row 17 before a rise, from a rotator of 0..360 standing at 0: a pass
// across north that no plan spares a turn is said with the turn's moment; a
// rise too near for the move to its point (300 degrees at 2 a second, until
// the speed is measured) is said to be late; a rotator that never moves
// from 0 while sent elsewhere is said to have stalled, 10 s on.
TEST(Control, RowSeventeenBeforeTheRiseAndAStall)
{
    const struct {
        double rise_in;
        const char *pattern;
        long wait_ms;
    } cases[] = {
        {3600, "Rotator TURNS unwinds ", 3000},
        {20, "Rotator TURNS late by ", 3000},
        {3600, "Rotator stalled at 0.0 0.0", 14000},
    };
    for (const auto &c : cases) {
        Played daemon;
        ASSERT_TRUE(take_rotator(daemon.where().c_str()));
        control_follow(0, "TURNS", 0, 0);
        control_where(look_here(0, 250, -10, 0));
        const pass_plan p = pass_in(c.rise_in);
        control_pass(&p);
        auto reply = [](const std::string &line) {
            return line == "\\dump_state" ? std::string("1\n1\nmin_az=0\nmax_az=360\nmin_el=0\nmax_el=90\ndone\n")
                   : line == "p"           ? std::string("0.00\n0.00\n")
                                           : std::string("RPRT 0\n");
        };
        EXPECT_TRUE(daemon.run(c.wait_ms, reply, [&] {
            control_where(look_here(0, 250, -10, 0));
            return strstr(control_status(), c.pattern) != nullptr;
        })) << c.pattern << ": " << control_status();
        EXPECT_LE(strlen(control_status()), 38u) << control_status();
        link_close_all();
        rotator_reset();
    }
}

}   // namespace
