// The radio: its receive frequency follows the Doppler shift of the
// followed satellite's downlink, and its split transmit frequency the
// uplink, up or not, so that it is ready at the rise.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/link.h"
#include "control/pointing.h"
#include "control/steer.h"
#include "observer/clock.h"
#include "observer/doppler.h"

constexpr long send_every_ms = 250;   // each frequency at most four times a second
constexpr long read_every_ms = 1000;  // f this often
constexpr long dial_fresh_ms = 100;   // a read this recent stands for the dial now
constexpr int command_size = 48;
// Seconds: a look is carried forward to the moment of sending by at most
// this; the next frame's look comes within 40 ms, so that only a frame held
// up (or a clock stepped) reaches it.
constexpr double longest_lead_s = 1;
// Hz: a read-back outside 0..this is no frequency a radio holds (a daemon
// gone wrong), not a turn of the dial; it also keeps the cast to whole Hz
// and the offset's sums within a long long.
constexpr double highest_hz = 1e12;

enum pending { nothing, split, set_rx, set_tx, read_rx };

static unsigned session, follow_seen;
static int pending_command;
static int split_on;
static int have_rx, have_tx, have_read;
static long long sent_rx, sent_tx;   // Hz
static long long offset;             // the operator's own tuning, Hz
static long rx_ms, tx_ms, read_ms;
static long dial_read_ms;            // when the last answer to f came
static char problem[command_size + 16];

static void take_answer(long now_ms)
{
    int report = link_report(link_radio);
    if (pending_command == read_rx) {
        double f;
        if (report == 0 && link_lines(link_radio) >= 1 && number_of(link_line(link_radio, 0), &f) &&
            f > 0 && f <= highest_hz) {
            long long at = (long long)f;
            long long turned = have_rx ? dial_offset(at, sent_rx, radio_step) : 0;
            if (turned != 0) {
                // The operator turned the dial: keep the offset, and take
                // the radio's frequency as the one it holds.
                offset += turned;
                sent_rx = at;
            }
            have_read = 1;
        }
        // Answered, whatever it said: the retune waiting on this read goes
        // next, rather than another read (a radio that cannot tell its
        // frequency is still tuned).
        dial_read_ms = now_ms;
    } else if (pending_command != nothing) {
        if (report != 0) {
            snprintf(problem, sizeof problem, "RPRT %d to %s", report, link_command(link_radio));
        } else {
            problem[0] = '\0';
            if (pending_command == split)
                split_on = 1;
        }
    }
    pending_command = nothing;
}

// The range rate at this moment, from the last look: a frequency goes out
// at an answer's arrival or a frame's step, up to a frame after the look,
// and is computed for then.
static double rrate_now(void)
{
    timespec w = wall_time();
    double lead = (double)w.tv_sec + (double)w.tv_nsec / 1e9 - followed.at;
    if (!(lead > 0))
        lead = 0;   // a clock set back
    if (lead > longest_lead_s)
        lead = longest_lead_s;
    return range_rate_after(followed.rrate, followed.rrate_change, lead);
}

static int send(int what, const char *command, int kind, int values, long now_ms)
{
    if (!link_send(link_radio, command, kind, values, now_ms))
        return 0;
    pending_command = what;
    return 1;
}

static void set_frequency(int what, const char *letter, long long hz, long now_ms)
{
    char command[command_size];
    snprintf(command, sizeof command, "%s %lld", letter, hz);
    if (!send(what, command, answer_report, 0, now_ms))
        return;
    if (what == set_rx) {
        sent_rx = hz;
        have_rx = 1;
        rx_ms = now_ms;
    } else {
        sent_tx = hz;
        have_tx = 1;
        tx_ms = now_ms;
    }
}

void radio_run(long now_ms)
{
    if (!link_used(link_radio))
        return;
    link_tick(link_radio, now_ms);
    if (link_answered(link_radio))
        take_answer(now_ms);
    if (link_session(link_radio) != session) {
        session = link_session(link_radio);
        split_on = have_rx = have_tx = have_read = 0;
        pending_command = nothing;
    }
    if (followed.serial != follow_seen) {
        follow_seen = followed.serial;
        offset = 0;
        have_rx = have_tx = 0;
    }
    if (!link_idle(link_radio) || followed.index < 0 || !followed.where_known)
        return;
    if (followed.uplink > 0 && !split_on) {
        send(split, "S 1 VFOB", answer_report, 0, now_ms);
        return;
    }
    const double rrate = rrate_now();
    if (followed.downlink > 0) {
        long long rx = received_hz(followed.downlink, rrate) + offset;
        if (frequency_moved(rx, sent_rx, have_rx, radio_step) && now_ms - rx_ms >= send_every_ms) {
            // The dial is read just before, so that a new F does not tune
            // away from a turn the operator has made since the last read.
            if (have_rx && now_ms - dial_read_ms > dial_fresh_ms)
                send(read_rx, "f", answer_values, 1, now_ms);
            else
                set_frequency(set_rx, "F", rx, now_ms);
            return;
        }
    }
    if (followed.uplink > 0) {
        long long tx = uplink_hz(followed.uplink, rrate);
        if (frequency_moved(tx, sent_tx, have_tx, radio_step) && now_ms - tx_ms >= send_every_ms) {
            set_frequency(set_tx, "I", tx, now_ms);
            return;
        }
    }
    if (followed.downlink > 0 && now_ms - read_ms >= read_every_ms) {
        read_ms = now_ms;
        send(read_rx, "f", answer_values, 1, now_ms);
    }
}

void radio_status(char *out, int size)
{
    const char *trouble = link_problem(link_radio);
    if (!trouble[0])
        trouble = problem;
    if (trouble[0]) {
        snprintf(out, (size_t)size, "Radio %s: %s", link_where(link_radio), trouble);
        return;
    }
    if (followed.index >= 0 && followed.no_position) {
        snprintf(out, (size_t)size, "Radio %s no position", followed.name);
        return;
    }
    char rx[24] = "", tx[24] = "";
    if (have_rx)
        fixed_text(rx, sizeof rx, (double)sent_rx / 1e6, 5);
    if (have_tx)
        fixed_text(tx, sizeof tx, (double)sent_tx / 1e6, 5);
    if (!have_rx && !have_tx)
        snprintf(out, (size_t)size, "Radio %s%s", link_where(link_radio),
                 session == 0 ? ": connecting" : "");
    else if (have_tx)
        snprintf(out, (size_t)size, "Radio %s / %s", have_rx ? rx : "-", tx);
    else
        snprintf(out, (size_t)size, "Radio %s", rx);
}

void radio_reset(void)
{
    session = follow_seen = 0;
    pending_command = nothing;
    split_on = 0;
    have_rx = have_tx = have_read = 0;
    sent_rx = sent_tx = 0;
    offset = 0;
    rx_ms = tx_ms = read_ms = 0;
    dial_read_ms = 0;
    memset(problem, 0, sizeof problem);
}
