// The ncurses backend: paints the console's screen of cells and turns the
// terminal's keys into PC key codes.  The only file that includes ncurses.
#include "term.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <ncurses.h>
#include <term.h>

#include "cells.h"

constexpr int min_cols = 43;             // the table needs 43 by 17
constexpr int min_rows = 17;
constexpr int signal_slice_ms = 250;     // signal check while blocked on a key
constexpr int end_code = 27;             // what a signal or unknown key reads as

static SCREEN *term;
static int key_fd;                               // where the keys come from
constexpr int held_size = 32;                    // keys taken from ncurses, not yet asked for
static int held[held_size];
static int held_count, held_next;
static cell painted[screen_rows][screen_cols];   // what the terminal shows
static int too_small;
static volatile sig_atomic_t caught;

// PC palette order (blue before red) to the terminal's ANSI order.
static const short ansi_of_pc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Colour pairs, made as each (foreground, background) is first used; index 0
// of each dimension is the default colour.
static short pair_of[17][9];
static short next_pair = 1;
static int own_defaults;   // the terminal lets its default colours be named

static const struct {
    int key;
    int scan;
} extended[] = {
    {KEY_UP, 72},    {KEY_PPAGE, 73}, {KEY_DOWN, 80},  {KEY_NPAGE, 81}, {KEY_HOME, 71},
    {KEY_END, 79},   {KEY_LEFT, 75},  {KEY_RIGHT, 77}, {KEY_IC, 82},    {KEY_DC, 83},
    {KEY_F(1), 59},  {KEY_F(2), 60},  {KEY_F(3), 61},  {KEY_F(4), 62},  {KEY_F(5), 63},
    {KEY_F(6), 64},  {KEY_F(7), 65},  {KEY_F(8), 66},  {KEY_F(9), 67},  {KEY_F(10), 68},
    {KEY_F(11), 133}, {KEY_F(12), 134},
};

static void on_signal(int sig)
{
    caught = sig;
}

// What a fatal signal needs to give the terminal back from inside its
// handler, where ncurses cannot be called: the modes of every terminal
// descriptor as they were at start, and the sequences that leave the
// alternate screen, show the cursor and reset the colours.
constexpr int tty_fds = 3;
static int saved_fd[tty_fds];
static struct termios saved_mode[tty_fds];
static int saved_count;
static char restore_text[256];
static size_t restore_length;
static volatile sig_atomic_t in_raw;
static struct sigaction before[NSIG];

static void save_mode(int fd)
{
    for (int k = 0; k < saved_count; k++)
        if (saved_fd[k] == fd)
            return;
    if (saved_count < tty_fds && isatty(fd) && tcgetattr(fd, &saved_mode[saved_count]) == 0)
        saved_fd[saved_count++] = fd;
}

static void add_restore(const char *capability)
{
    const char *text = tigetstr(capability);
    if (!text || text == (const char *)-1)
        return;
    size_t n = strlen(text);
    if (restore_length + n < sizeof restore_text) {
        memcpy(restore_text + restore_length, text, n);
        restore_length += n;
    }
}

// Async-signal-safe: only tcsetattr and write.
static void restore_now(void)
{
    if (!in_raw)
        return;
    in_raw = 0;
    if (isatty(STDOUT_FILENO)) {
        ssize_t written = write(STDOUT_FILENO, restore_text, restore_length);
        (void)written;   // nothing more can be done for a terminal that takes nothing
    }
    for (int k = 0; k < saved_count; k++)
        tcsetattr(saved_fd[k], TCSANOW, &saved_mode[k]);
}

// A signal whose default action dumps core: the terminal first, then the
// action that was there before (the default, or a sanitizer's report).  A
// signal sent by a process is sent again; after a fault, the return runs the
// faulting instruction again under that action.
static void on_fatal(int sig, siginfo_t *info, void *)
{
    restore_now();
    sigaction(sig, &before[sig], nullptr);
    if (info->si_code <= 0)
        raise(sig);
}

// Signals that end a program: through the same path as a key that quits.
static const int ending[] = {SIGTERM, SIGHUP, SIGINT, SIGPIPE, SIGUSR1, SIGUSR2,
                             SIGALRM, SIGVTALRM, SIGPROF, SIGPOLL};
// Signals whose default action also dumps core.
static const int dumping[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGABRT,
                              SIGILL, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};

// Installs `sa` for `sig` unless the signal is ignored, as a parent such as
// nohup may have asked.
static void catch_signal(int sig, struct sigaction *sa)
{
    sigaction(sig, nullptr, &before[sig]);
    if (before[sig].sa_handler != SIG_IGN)
        sigaction(sig, sa, nullptr);
}

static void catch_signals(void)
{
    struct sigaction sa = {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_signal;
    for (int sig : ending)
        catch_signal(sig, &sa);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        catch_signal(sig, &sa);
    sa.sa_flags = SA_SIGINFO;
    sa.sa_sigaction = on_fatal;
    for (int sig : dumping)
        catch_signal(sig, &sa);
}

// A terminal that cannot place the cursor cannot show the table.
static int addresses_cursor(void)
{
    const char *cup = tigetstr("cup");
    return cup && cup != (const char *)-1;
}

static void invalidate(void)
{
    for (auto &row : painted)
        for (auto &c : row)
            c = cell{'\0', -2, -2};
    clearok(curscr, TRUE);
}

int term_open(void)
{
    fflush(stdout);
    // Keys come from the terminal even when the standard input was a pipe
    // that gave the station file's name.
    FILE *keys = isatty(STDIN_FILENO) ? stdin : fopen("/dev/tty", "r");
    save_mode(STDIN_FILENO);
    save_mode(STDOUT_FILENO);
    if (keys)
        save_mode(fileno(keys));
    key_fd = fileno(keys ? keys : stdin);
    held_count = held_next = 0;
    term = newterm(nullptr, stdout, keys ? keys : stdin);
    if (!term)
        return 1;
    if (!addresses_cursor()) {
        endwin();
        delscreen(term);
        term = nullptr;
        return 1;
    }
    restore_length = 0;
    add_restore("sgr0");
    add_restore("cnorm");
    add_restore("rmkx");
    add_restore("rmcup");
    catch_signals();
    in_raw = 1;
    raw();   // Ctrl-C is a key like any other
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    if (has_colors()) {
        start_color();
        own_defaults = use_default_colors() == OK;
    }
    invalidate();
    return 0;
}

void term_close(void)
{
    if (!term)
        return;
    curs_set(1);
    endwin();
    in_raw = 0;
    delscreen(term);
    term = nullptr;
}

void term_cursor(int shape)
{
    curs_set(shape == 0 ? 0 : 1);
}

static attr_t attributes(const cell &c)
{
    int fg = c.fg, bg = c.bg;
    if (!has_colors()) {
        attr_t a = fg >= 8 ? A_BOLD : A_NORMAL;
        return bg == 7 ? a | A_REVERSE : a;
    }
    attr_t a = A_NORMAL;
    short f = -1, b = -1;
    if (fg >= 0) {
        f = ansi_of_pc[fg & 7];
        if (fg >= 8) {
            if (COLORS >= 16)
                f = (short)(f + 8);
            else
                a |= A_BOLD;
        }
    }
    if (bg >= 0)
        b = ansi_of_pc[bg];
    if (!own_defaults) {   // then the usual light on dark stands in for them
        f = f < 0 ? COLOR_WHITE : f;
        b = b < 0 ? COLOR_BLACK : b;
    }
    short &pair = pair_of[fg + 1][bg + 1];
    if (pair == 0 && (f >= 0 || b >= 0) && next_pair < COLOR_PAIRS) {
        init_pair(next_pair, f, b);
        pair = next_pair++;
    }
    return a | COLOR_PAIR(pair);
}

static int same(const cell &a, const cell &b)
{
    return a.ch == b.ch && a.fg == b.fg && a.bg == b.bg;
}

void term_paint(void)
{
    if (COLS < min_cols || LINES < min_rows) {
        if (!too_small) {
            erase();
            mvaddnstr(0, 0, "Terminal too small:", COLS);
            mvaddnstr(1, 0, "please make it 43 x 17", COLS);
            too_small = 1;
            invalidate();
            refresh();
        }
        return;
    }
    if (too_small) {
        too_small = 0;
        erase();
    }
    int rows = LINES < screen_rows ? LINES : screen_rows;
    int cols = COLS < screen_cols ? COLS : screen_cols;
    for (int r = 0; r < rows; r++) {
        const cell *row = console_row(r);
        for (int c = 0; c < cols; c++) {
            if (same(row[c], painted[r][c]))
                continue;
            unsigned char ch = (unsigned char)row[c].ch;
            if (ch < ' ' || ch > '~')
                ch = '?';
            mvaddch(r, c, ch | attributes(row[c]));
            painted[r][c] = row[c];
        }
    }
    refresh();
}

static int translate(int key, int codes[term_codes])
{
    if (key >= 0 && key < 256) {
        codes[0] = key;
        return 1;
    }
    for (const auto &e : extended)
        if (e.key == key) {
            codes[0] = 0;
            codes[1] = e.scan;
            return 2;
        }
    codes[0] = end_code;   // a key with no PC code still ends the program
    return 1;
}

// Takes every key that ncurses has read, so that none is left inside it
// while the terminal itself has nothing more: then a look at the terminal
// alone tells whether a key is waiting, without ncurses' own work.
static void take_keys(void)
{
    timeout(0);
    for (int key; (key = getch()) != ERR;) {
        if (key == KEY_RESIZE) {
            invalidate();
            term_paint();
        } else if (held_count < held_size) {
            held[(held_next + held_count++) % held_size] = key;
        }
    }
}

static int (*watch_fill)(struct pollfd *fds, int room);
static void (*watch_serve)(const struct pollfd *fds, int count);

void term_watch(int (*fill)(struct pollfd *fds, int room), void (*serve)(const struct pollfd *fds, int count))
{
    watch_fill = fill;
    watch_serve = serve;
}

// Waits up to `ms` (0: a look only) for the terminal to have input, or for a
// signal, which also brings a resize; then takes what ncurses read.  The
// watched descriptors share the poll: one of them ready ends the wait early,
// is served, and the caller waits on for the time left.
static void look(int ms)
{
    struct pollfd p[1 + watch_room] = {{key_fd, POLLIN, 0}};
    int watched = watch_fill ? watch_fill(p + 1, watch_room) : 0;
    int ready = poll(p, (nfds_t)(1 + watched), ms);
    if (watched > 0)
        watch_serve(p + 1, watched);
    if (ready < 0 || p[0].revents != 0)   // a signal (a resize among them) too
        take_keys();
}

static long now_ms(void)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000;
}

int term_key(int wait_ms, int codes[term_codes])
{
    const long until = now_ms() + (wait_ms > 0 ? wait_ms : 0);
    // A wait also catches up with a resize signalled while no look was made.
    if (wait_ms != 0)
        take_keys();
    for (;;) {
        if (caught) {
            codes[0] = end_code;
            return 1;
        }
        if (held_count > 0) {
            int key = held[held_next];
            held_next = (held_next + 1) % held_size;
            held_count--;
            return translate(key, codes);
        }
        long left = until - now_ms();
        if (wait_ms >= 0 && left <= 0) {
            look(0);
            if (held_count == 0 && !caught)
                return 0;
            continue;
        }
        // A signal ends the wait early; the slices bound it when not.
        look(wait_ms < 0 ? signal_slice_ms : (int)left);
    }
}

void term_size(int *cols, int *rows)
{
    *cols = term ? COLS : screen_cols;
    *rows = term ? LINES : screen_rows;
}

int term_signal(void)
{
    return caught;
}
