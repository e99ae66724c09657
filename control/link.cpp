/*
 * Drives two TCP connections from a polling loop, one command in flight on each. link_address sets
 * a link up; then each round link_tick starts connections and enforces deadlines, link_fill names
 * the sockets to poll, and link_serve finishes a connect or reads what came. link_send goes out
 * only on an idle link, and the lines of the answer gather in the link's record until
 * link_answered reports them. A failure at any step goes through lose, which closes the socket and
 * sets the time of the next try.
 */
#include "control/link.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "observer/clock.h"

constexpr int input_size = 512;     // bytes of answer not yet split into lines
constexpr int command_size = 64;
constexpr int problem_size = 96;
constexpr int host_size = 80;
constexpr long max_port = 65535;
// Bytes a daemon may send for one command: hamlib's longest answer,
// \dump_state, is under 2 kB.  More is a daemon gone wrong, and without a
// bound a daemon that writes without end would hold the frame in recv.
constexpr int flood_bytes = 65536;

// Down goes to connecting, or straight to ready when connect succeeds at once; link_send moves
// ready to waiting, and a complete answer moves it back. A loss leads from any of them to down.
enum phase { phase_down, phase_connecting, phase_ready, phase_waiting };

// One daemon's connection, the command last sent and its answer. The answer stays readable until
// the next link_send, which starts its lines afresh.
struct link_record {
    int used;
    char where[where_size];
    sockaddr_storage address;
    socklen_t address_length;
    int fd;                      // -1 while none; meaningful only when used
    int phase;
    long due_ms;                 // down: the next try; connecting, waiting: the deadline
    unsigned session;
    int answered_once;           // an answer came since the connection was made
    char input[input_size];
    int input_length;
    int taken;                   // bytes received since the last command went
    char command[command_size];
    // How the answer in flight ends, as link_send was told; take_line goes by them.
    int kind, values;
    char lines[answer_room][answer_line_size];
    int line_count;
    int report;
    // Set when an answer completes; cleared by link_answered, by the next command and by a loss,
    // so an answer not yet collected goes with its connection.
    int answered;
    char problem[problem_size];
};

static link_record conn[links] = {{}, {}};
static int initialised;

static void initialise(void)
{
    if (initialised)
        return;
    // A zeroed record would name descriptor 0, which is a real one.
    for (auto &l : conn)
        l.fd = -1;
    initialised = 1;
}

int link_resolve(const char *host_port, int datagram, sockaddr_storage *address, unsigned *length, char *where,
                 int where_room)
{
    char host[host_size] = "localhost";
    const char *port = host_port;
    // The last colon parts host from port, since an IPv6 host has colons of its own: "[::1]:4533"
    // gives n = 5, and without its brackets the 3 bytes "::1".
    const char *colon = strrchr(host_port, ':');
    if (colon) {
        const char *h = host_port;
        size_t n = (size_t)(colon - host_port);
        if (n >= 2 && h[0] == '[' && h[n - 1] == ']') {   // [::1]:4533
            h++;
            n -= 2;
        }
        if (n == 0 || n >= sizeof host)
            return 0;
        memcpy(host, h, n);
        host[n] = '\0';
        port = colon + 1;
    }
    char *end;
    long number = strtol(port, &end, 10);
    // strtol would take leading spaces or a sign, so the first byte must be a digit; the test of
    // *end turns away "4533x" and an empty port has no digit at all.
    if (*port < '0' || *port > '9' || *end != '\0' || number < 1 || number > max_port)
        return 0;

    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = datagram ? SOCK_DGRAM : SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (getaddrinfo(host, port, &hints, &found) != 0 || !found)
        return 0;
    // The daemons listen on IPv4 unless told otherwise: "localhost" is
    // taken as 127.0.0.1 when it is both.
    const addrinfo *chosen = found;
    for (const addrinfo *a = found; a; a = a->ai_next)
        if (a->ai_family == AF_INET) {
            chosen = a;
            break;
        }
    memcpy(address, chosen->ai_addr, chosen->ai_addrlen);
    *length = chosen->ai_addrlen;
    freeaddrinfo(found);
    snprintf(where, (size_t)where_room, "%s:%ld", host, number);
    return 1;
}

int link_address(int id, const char *host_port)
{
    initialise();
    link_record &l = conn[id];
    if (!link_resolve(host_port, 0, &l.address, &l.address_length, l.where, sizeof l.where))
        return 0;
    l.used = 1;
    l.phase = phase_down;
    // Due at once: the next link_tick makes the first try.
    l.due_ms = 0;
    l.problem[0] = '\0';
    return 1;
}

int link_used(int id)
{
    return conn[id].used;
}

const char *link_where(int id)
{
    return conn[id].where;
}

unsigned link_session(int id)
{
    return conn[id].session;
}

// The one way a link goes down on trouble. It takes the clock itself, so the wait of retry_ms
// counts from the loss, also when a try to connect fails.
static void lose(link_record &l, const char *why)
{
    if (l.fd >= 0)
        close(l.fd);
    l.fd = -1;
    l.phase = phase_down;
    l.due_ms = monotonic_ms() + retry_ms;
    l.answered = 0;
    snprintf(l.problem, sizeof l.problem, "%s%s", why, link_retry_words);
}

static void connected(link_record &l)
{
    int on = 1;   // one short line at a time: no waiting to fill a segment
    setsockopt(l.fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    l.phase = phase_ready;
    l.session++;
    l.answered_once = 0;
    // Half a line left from the connection before would otherwise be joined to the first answer of
    // this one.
    l.input_length = 0;
    l.taken = 0;
    l.answered = 0;
}

// The socket is non-blocking, so connect mostly returns with EINPROGRESS; link_serve learns the
// outcome later, and link_tick gives up after answer_ms.
static void try_connect(link_record &l, long now_ms)
{
    l.fd = socket(l.address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (l.fd < 0) {
        lose(l, strerror(errno));
        return;
    }
    if (connect(l.fd, (const sockaddr *)&l.address, l.address_length) == 0) {
        connected(l);
    } else if (errno == EINPROGRESS) {
        l.phase = phase_connecting;
        l.due_ms = now_ms + answer_ms;
    } else {
        lose(l, errno == ECONNREFUSED ? "connection refused" : strerror(errno));
    }
}

void link_tick(int id, long now_ms)
{
    link_record &l = conn[id];
    if (!l.used)
        return;
    if (l.phase == phase_down && now_ms >= l.due_ms)
        try_connect(l, now_ms);
    else if ((l.phase == phase_connecting || l.phase == phase_waiting) && now_ms > l.due_ms)
        lose(l, "no answer");
}

int link_idle(int id)
{
    return conn[id].phase == phase_ready;
}

int link_send(int id, const char *command, int kind, int values, long now_ms)
{
    link_record &l = conn[id];
    if (l.phase != phase_ready)
        return 0;
    char line[command_size + 1];
    // n counts the line end: a command of 63 bytes gives 64 and passes, one of 64 gives 65 and is
    // refused, so l.command below is never cut short.
    int n = snprintf(line, sizeof line, "%s\n", command);
    if (n <= 0 || n >= (int)sizeof line)
        return 0;
    snprintf(l.command, sizeof l.command, "%s", command);
    // One short line on a connection with nothing else in flight: the
    // socket's buffer takes it whole, or the connection is in trouble.
    ssize_t sent = send(l.fd, line, (size_t)n, MSG_NOSIGNAL | MSG_DONTWAIT);
    // After a part of a line the daemon would join the next command to it, so a short send ends
    // the connection too.
    if (sent != n) {
        lose(l, sent < 0 ? strerror(errno) : "connection stalled");
        return 0;
    }
    l.kind = kind;
    l.values = values;
    l.line_count = 0;
    // An answer of plain values brings no RPRT line, and its code must then read 0.
    l.report = 0;
    l.answered = 0;
    l.taken = 0;
    l.phase = phase_waiting;
    l.due_ms = now_ms + answer_ms;
    return 1;
}

int link_answered(int id)
{
    int a = conn[id].answered;
    conn[id].answered = 0;
    return a;
}

int link_report(int id)
{
    return conn[id].report;
}

int link_lines(int id)
{
    return conn[id].line_count;
}

const char *link_line(int id, int k)
{
    return k >= 0 && k < conn[id].line_count ? conn[id].lines[k] : "";
}

const char *link_command(int id)
{
    return conn[id].command;
}

const char *link_problem(int id)
{
    return conn[id].problem;
}

void link_close_all(void)
{
    for (auto &l : conn) {
        // Before initialise has run, fd is 0 in an unused record; without the test of used, this
        // would close descriptor 0.
        if (l.used && l.fd >= 0)
            close(l.fd);
        l.fd = -1;
        l.phase = phase_down;
    }
}

// One line of the answer; returns 1 when the answer is complete.
static int take_line(link_record &l, const char *text)
{
    // Lines past answer_room are not kept but are still looked at below, so a "done" on the 30th
    // line ends its answer.
    if (l.line_count < answer_room) {
        snprintf(l.lines[l.line_count], answer_line_size, "%s", text);
        l.line_count++;
    }
    if (strncmp(text, "RPRT ", 5) == 0) {
        l.report = atoi(text + 5);
        return 1;
    }
    switch (l.kind) {
    case answer_values:
        // The count includes the line just stored and stops at answer_room, so `values` must not
        // exceed 16; beyond that only an RPRT line would complete the answer.
        return l.line_count >= l.values;
    case answer_done:
        return strcmp(text, "done") == 0;
    default:
        return 0;   // a set command's answer is its RPRT line
    }
}

static void take_input(link_record &l)
{
    for (;;) {
        // Reads until the socket is empty, keeping one byte of the buffer free; the check at the
        // loop's end keeps the size asked for above zero, as a recv of 0 bytes would look like a
        // closed connection.
        ssize_t n = recv(l.fd, l.input + l.input_length, sizeof l.input - 1 - (size_t)l.input_length, MSG_DONTWAIT);
        if (n == 0) {
            lose(l, "connection closed");
            return;
        }
        if (n < 0) {
            if (errno == ECONNRESET)   // closed with our command unread
                lose(l, "connection closed");
            else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                lose(l, strerror(errno));
            return;
        }
        l.input_length += (int)n;
        l.taken += (int)n;
        // Counted since the last command or the connect, with the lines that are dropped.
        if (l.taken > flood_bytes) {
            lose(l, "too much output");
            return;
        }
        char *start = l.input;
        char *end = l.input + l.input_length;
        for (char *nl; (nl = (char *)memchr(start, '\n', (size_t)(end - start))) != nullptr; start = nl + 1) {
            *nl = '\0';
            // On an empty line nl[-1] would lie before the line, at worst before the buffer.
            if (nl > start && nl[-1] == '\r')
                nl[-1] = '\0';
            // Lines that come while no command waits belong to none: dropped.
            if (l.phase == phase_waiting && take_line(l, start)) {
                l.phase = phase_ready;
                l.answered = 1;
                l.answered_once = 1;
                // Cleared by an answer and not by the connect, so a daemon that accepts and then
                // hangs up keeps its problem on show.
                l.problem[0] = '\0';
            }
        }
        l.input_length = (int)(end - start);
        // The unfinished line moves to the front to be completed by the next recv: after
        // "145.0\n12" the "12" stays, with input_length 2.
        memmove(l.input, start, (size_t)l.input_length);
        if (l.input_length >= (int)sizeof l.input - 1) {
            lose(l, "answer line too long");
            return;
        }
    }
}

int link_fill(struct pollfd *fds, int room)
{
    int n = 0;
    for (auto &l : conn) {
        if (!l.used || l.fd < 0 || n >= room)
            continue;
        // A socket still connecting turns writable when its connect has succeeded or failed.
        fds[n++] = {l.fd, (short)(l.phase == phase_connecting ? POLLOUT : POLLIN), 0};
    }
    return n;
}

void link_serve(const struct pollfd *fds, int count)
{
    for (int k = 0; k < count; k++) {
        if (fds[k].revents == 0)
            continue;
        for (auto &l : conn) {
            // Links are matched by descriptor and not by place, so entries of other sockets in the
            // array are passed over.
            if (!l.used || l.fd != fds[k].fd)
                continue;
            if (l.phase == phase_connecting) {
                int error = 0;
                socklen_t size = sizeof error;
                // The result of a non-blocking connect waits in SO_ERROR; 0 means connected.
                getsockopt(l.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                if (error == 0)
                    connected(l);
                else
                    lose(l, error == ECONNREFUSED ? "connection refused" : strerror(error));
            } else {
                take_input(l);
            }
        }
    }
}

void link_reset(void)
{
    link_close_all();
    for (auto &l : conn)
        l = {};
    // The records now hold fd 0, so the next link_address must run initialise again.
    initialised = 0;
}
