// Connections to hamlib's network daemons (rotctld, rigctld) and their line
// protocol: a command is one line; a set command is answered by "RPRT 0" or
// "RPRT -n" (a hamlib error code), a get command by its values, one a line,
// or by "RPRT -n".  Nothing here blocks: connecting, sending and reading are
// done when the frame's poll finds the socket ready, and the logic above
// looks at the outcome once a frame.  The only part of the program that
// knows sockets.
#pragma once

struct pollfd;
struct sockaddr_storage;

enum link_id { link_rotator, link_radio, links };

constexpr int answer_room = 16;         // lines of one answer kept
constexpr int answer_line_size = 64;    // bytes kept of each
constexpr long answer_ms = 1000;        // an answer later than this: the daemon is lost
constexpr long retry_ms = 5000;         // a refused or lost connection, tried again after this
constexpr int where_size = 96;          // "host:port" as the operator gave it

// What a command's answer is.
enum answer_kind {
    answer_report,   // one line, RPRT n
    answer_values,   // `values` lines, or one RPRT -n line
    answer_done,     // lines up to one that reads "done", or one RPRT -n line
};

// Takes "HOST:PORT", "[HOST]:PORT" or a bare "PORT" (localhost) and finds
// the address; 0 when the text is not one or the host is not known.  The
// link then connects at its next tick.
int link_address(int id, const char *host_port);
// The same reading of "HOST:PORT", "[HOST]:PORT" or "PORT" for any socket of
// control: the address of a stream (`datagram` 0) or datagram socket into
// `address` and `length`, and "host:port" into `where`; 0 when it is none.
int link_resolve(const char *host_port, int datagram, struct sockaddr_storage *address, unsigned *length, char *where,
                 int where_room);
// Whether the link has an address to connect to.
int link_used(int id);
// The daemon as the operator named it, "host:port".
const char *link_where(int id);

// Once a frame: starts a connection when one is due, and takes a connection
// or an answer that is overdue as lost.  `now_ms` is monotonic.
void link_tick(int id, long now_ms);
// Goes up by one with every connection made, so the logic above knows to
// start afresh with a daemon.
unsigned link_session(int id);
// Connected, with no command waiting for its answer.
int link_idle(int id);
// Sends one command line (without its line end) and waits for its answer;
// 0 when the link is not idle or the line could not go.
int link_send(int id, const char *command, int kind, int values, long now_ms);
// 1 once, when the answer of the last command is complete: then
// link_report gives its RPRT code (0 for values) and link_line its lines.
int link_answered(int id);
int link_report(int id);
int link_lines(int id);
const char *link_line(int id, int k);
// The last command sent, for messages.
const char *link_command(int id);
// What is wrong with the link ("" while it works): "connection refused,
// trying again", "no answer", "connection closed"...
const char *link_problem(int id);
// The words a lost link's problem ends with while it is tried again.
constexpr char link_retry_words[] = ", trying again";
// Closes every connection; the daemons keep what they were sent last.
void link_close_all(void);

// The frame's poll: the sockets to watch, and what it found on them.
int link_fill(struct pollfd *fds, int room);
void link_serve(const struct pollfd *fds, int count);

void link_reset(void);   // closes the connections, back to the state at start, for tests
