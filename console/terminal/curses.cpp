// The ncurses backend: paints the grid of cells it is handed and turns the
// terminal's keys into PC key codes.  The only file that includes ncurses.
#include "console/terminal/backend.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// Before term.h, whose terminfo capability macros take the name set_clock.
#include "observer/clock.h"

// ncursesw's wide-character calls, for the cells beyond ASCII.
#define NCURSES_WIDECHAR 1
#include <ncurses.h>
#include <term.h>

constexpr int min_cols = 43;             // the table needs 43 by 17
constexpr int min_rows = 17;
constexpr int signal_slice_ms = 250;     // signal check while blocked on a key
constexpr int end_code = 27;             // what a signal or unknown key reads as

static SCREEN *term;
// The terminal: the screen is drawn on it and the keys come from it,
// whatever the standard descriptors are.
static int tty_fd = -1;
static FILE *tty_out, *tty_in;   // on tty_fd, and on a copy of it for ncurses' input
static int input_ended;          // the terminal's input is over (hung up)
constexpr int held_size = 32;                    // keys taken from ncurses, not yet asked for
static int held[held_size];
static int held_count, held_next;
static cell painted[grid_rows][grid_cols];   // what the terminal shows
// The grid last handed to term_paint, for the paints the backend makes of
// its own accord (a resize, a continue); none before the first.
static const cell (*handed)[grid_cols];
static int too_small;
static volatile sig_atomic_t caught;

// PC palette order (blue before red) to the terminal's ANSI order.
static const short ansi_of_pc[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// Colour pairs, made as each (foreground, background) is first used; index 0
// of each dimension is the default colour.
static short pair_of[17][10];
static short next_pair = 1;
static int own_defaults;   // the terminal lets its default colours be named
static int utf8 = -1;      // the locale's character set is UTF-8; -1 not looked at yet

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

// What the signal handlers need to give the terminal back and take it again,
// where ncurses cannot be called: the terminal's modes at start (the
// shell's) and while tracking, and the sequences that leave and enter the
// program's screen, made before any handler can run.  Only write(2) and
// tcsetattr reach the terminal from a handler.
struct sequence {
    char text[256];
    size_t length;
};
static sequence leave_screen;   // default colours, cursor shown, keypad off, normal screen
static sequence enter_screen;   // the program's screen and keypad again
static sequence hide_cursor, show_cursor;
static struct termios shell_mode, program_mode;
static volatile sig_atomic_t in_raw;        // the terminal is in the program's modes
static volatile sig_atomic_t term_up;       // between term_open and term_close
static volatile sig_atomic_t cursor_shown;  // the shape last asked for is not hidden
static volatile sig_atomic_t resumed;       // continued after a stop: paint it all again
static int suspend_key = -1;                // the terminal's suspend key; -1 when none
static int suspends;                        // SIGTSTP stops the program
static struct sigaction before[NSIG];

// Past this, after a signal that ends the program, the program ends from
// the handler itself: a computation that does not come back in time holds
// no terminal.  Well under the second within which it must end, ms.
constexpr long ending_grace_ms = 500;
constexpr int watchdog_signal = SIGALRM;
static timer_t watchdog;
static int watchdog_made;
static int watchdog_signal_ignored;   // ignored at start: only the timer's counts

static void add_capability(sequence *s, const char *capability)
{
    const char *text = tigetstr(capability);
    if (!text || text == (const char *)-1)
        return;
    size_t n = strlen(text);
    if (s->length + n < sizeof s->text) {
        memcpy(s->text + s->length, text, n);
        s->length += n;
    }
}

// Async-signal-safe.
static void put(const sequence &s)
{
    ssize_t written = write(tty_fd, s.text, s.length);
    (void)written;   // nothing more can be done for a terminal that takes nothing
}

// The terminal as the shell had it.  Async-signal-safe.
static void give_back(void)
{
    if (!in_raw)
        return;
    in_raw = 0;
    put(leave_screen);
    tcsetattr(tty_fd, TCSADRAIN, &shell_mode);
}

// The program's modes and screen again, to be painted whole.
// Async-signal-safe.
static void take_again(void)
{
    if (!term_up)
        return;
    tcsetattr(tty_fd, TCSADRAIN, &program_mode);
    put(enter_screen);
    put(cursor_shown ? show_cursor : hide_cursor);
    in_raw = 1;
    resumed = 1;
}

// A signal that ends the program: the cycle ends at its next look at the
// keys, within a frame, and gives the terminal back as a quit key does.  The
// watchdog bounds the wait for a computation that does not come back: when
// it expires, or when a second ending signal comes, the terminal is given
// back here and the program ends at once.
static void on_ending(int sig, siginfo_t *info, void *)
{
    if (info->si_code == SI_TIMER || caught) {
        give_back();
        _exit(128 + (caught ? caught : sig));
    }
    if (sig == watchdog_signal && watchdog_signal_ignored)
        return;
    caught = sig;
    if (watchdog_made) {
        struct itimerspec grace = {};
        grace.it_value.tv_sec = ending_grace_ms / 1000;
        grace.it_value.tv_nsec = ending_grace_ms % 1000 * 1000000;
        timer_settime(watchdog, 0, &grace, nullptr);
    }
}

// SIGTSTP, from the suspend key or from outside: the terminal given back,
// then the stop the default action makes.  SIGCONT's handler takes the
// terminal again.
static void on_stop(int sig)
{
    int was = errno;
    give_back();
    struct sigaction stop = {}, now = {};
    stop.sa_handler = SIG_DFL;
    sigaction(sig, &stop, &now);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, sig);
    // A continue that came while the terminal was given back (held, as
    // SIGCONT is blocked here) came after this stop and ends it: stopping
    // now would stop the program after the last continue it was sent.
    sigset_t pending;
    sigpending(&pending);
    if (!sigismember(&pending, SIGCONT)) {
        // Raised while still blocked, it merges with one that came meanwhile
        // (a storm of them): the program stops once, and one continue goes on.
        raise(sig);
        sigprocmask(SIG_UNBLOCK, &just, nullptr);   // stopped here until continued
        sigprocmask(SIG_BLOCK, &just, nullptr);
    }
    sigaction(sig, &now, nullptr);
    // Also when no stop came (an orphaned job is not stopped); SIGCONT's
    // handler, held until this one returns, does the same again: harmless.
    take_again();
    errno = was;
}

// Continued, after a stop of ours or one from outside (SIGSTOP): the
// shell may have set its own modes meanwhile, and written on the screen.
static void on_continue(int)
{
    int was = errno;
    take_again();
    errno = was;
}

// A signal whose default action dumps core: the terminal first, then the
// action that was there before (the default, or a sanitizer's report).  A
// signal sent by a process is sent again; after a fault, the return runs the
// faulting instruction again under that action.
static void on_fatal(int sig, siginfo_t *info, void *)
{
    give_back();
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
// nohup may have asked; returns 0 when it is.
static int catch_signal(int sig, struct sigaction *sa)
{
    sigaction(sig, nullptr, &before[sig]);
    if (before[sig].sa_handler == SIG_IGN)
        return 0;
    sigaction(sig, sa, nullptr);
    return 1;
}

static void catch_signals(void)
{
    struct sigaction sa = {};
    // The handlers that write on the terminal do not run inside each other.
    sigemptyset(&sa.sa_mask);
    for (int sig : ending)
        sigaddset(&sa.sa_mask, sig);
    sigaddset(&sa.sa_mask, SIGTSTP);
    sigaddset(&sa.sa_mask, SIGCONT);
    sigset_t between = sa.sa_mask;

    sa.sa_flags = SA_SIGINFO;
    sa.sa_sigaction = on_ending;
    for (int sig : ending)
        catch_signal(sig, &sa);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++)
        catch_signal(sig, &sa);
    // The watchdog's own signal is caught even when ignored, for the timer.
    watchdog_signal_ignored = before[watchdog_signal].sa_handler == SIG_IGN;
    if (watchdog_signal_ignored)
        sigaction(watchdog_signal, &sa, nullptr);
    struct sigevent expiry = {};
    expiry.sigev_notify = SIGEV_SIGNAL;
    expiry.sigev_signo = watchdog_signal;
    watchdog_made = watchdog_made || timer_create(CLOCK_MONOTONIC, &expiry, &watchdog) == 0;

    // A stop and a continue restart what they interrupt (ncurses' writes).
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_stop;
    int stops = catch_signal(SIGTSTP, &sa);
    // A stop cannot be ignored, nor the continue after it: caught always.
    sa.sa_handler = on_continue;
    sigaction(SIGCONT, &sa, nullptr);
    // The suspend key is the terminal's: the one its modes name, if any.
    // Where SIGTSTP is ignored (no job control) it does nothing, as there.
    suspend_key = shell_mode.c_cc[VSUSP] != _POSIX_VDISABLE ? shell_mode.c_cc[VSUSP] : -1;
    suspends = stops;

    sa.sa_mask = between;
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

constexpr int type_shown = 40;   // characters of TERM in a message

// Why the terminal that TERM names cannot be used: no type, one not known
// here (terminfo has none), or one that cannot place the cursor.
static const char *unusable(int known)
{
    static char why[type_shown + 64];
    const char *type = getenv("TERM");
    if (!type || !type[0])
        return "TERM is not set";
    char shown[type_shown + 1];
    int n = 0;
    for (; type[n] && n < type_shown; n++)
        shown[n] = type[n] >= ' ' && type[n] <= '~' ? type[n] : '?';
    shown[n] = '\0';
    snprintf(why, sizeof why, known ? "TERM=%s cannot place the cursor" : "TERM=%s is not a terminal type known here",
             shown);
    return why;
}

const char *term_find(void)
{
    if (tty_fd >= 0)
        return nullptr;
    // Not taken as the controlling terminal: it is that already, or nothing.
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return "no terminal to track on";
    int fault;
    int known = setupterm(nullptr, fd, &fault) == OK;
    int usable = known && addresses_cursor();
    if (known)
        del_curterm(cur_term);
    if (!usable) {
        close(fd);
        return unusable(known);
    }
    int in_fd = dup(fd);
    tty_out = fdopen(fd, "w");
    tty_in = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
    if (!tty_out || !tty_in) {
        if (tty_out)
            fclose(tty_out);
        else
            close(fd);
        if (tty_in)
            fclose(tty_in);
        else if (in_fd >= 0)
            close(in_fd);
        tty_out = tty_in = nullptr;
        return "no terminal to track on";
    }
    tty_fd = fd;
    return nullptr;
}

FILE *term_asking(void)
{
    if (tty_out && isatty(STDIN_FILENO) && !isatty(STDOUT_FILENO))
        return tty_out;
    return stdout;
}

int term_open(void)
{
    if (term_find())
        return 1;
    fflush(stdout);
    fflush(tty_out);
    if (tcgetattr(tty_fd, &shell_mode) != 0)
        return 1;
    held_count = held_next = 0;
    input_ended = 0;
    // The size is the terminal's own, now and after every resize: LINES and
    // COLUMNS left in the environment by another terminal, which ncurses
    // takes over the terminal's word, would draw the screen for a size it
    // does not have.  (use_env(FALSE) also loses the resizes here.)
    unsetenv("LINES");
    unsetenv("COLUMNS");
    term = newterm(nullptr, tty_out, tty_in);
    if (!term)
        return 1;
    if (!addresses_cursor()) {
        endwin();
        delscreen(term);
        term = nullptr;
        return 1;
    }
    leave_screen.length = enter_screen.length = 0;
    hide_cursor.length = show_cursor.length = 0;
    add_capability(&leave_screen, "sgr0");
    add_capability(&leave_screen, "cnorm");
    add_capability(&leave_screen, "rmkx");
    add_capability(&leave_screen, "rmcup");
    add_capability(&enter_screen, "smcup");
    add_capability(&enter_screen, "smkx");
    add_capability(&hide_cursor, "civis");
    add_capability(&show_cursor, "cnorm");
    raw();   // Ctrl-C is a key like any other
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_escdelay(25);
    if (has_colors()) {
        start_color();
        own_defaults = use_default_colors() == OK;
    }
    tcgetattr(tty_fd, &program_mode);
    cursor_shown = 1;
    in_raw = 1;
    term_up = 1;
    catch_signals();
    invalidate();
    return 0;
}

void term_close(void)
{
    if (!term)
        return;
    term_up = 0;
    curs_set(1);
    endwin();
    in_raw = 0;
    delscreen(term);
    term = nullptr;
}

void term_cursor(int shape)
{
    cursor_shown = shape != 0;
    curs_set(shape == 0 ? 0 : 1);
}

static attr_t attributes(const cell &c)
{
    int fg = c.fg, bg = c.bg;
    if (!has_colors()) {
        attr_t a = fg >= 8 ? A_BOLD : A_NORMAL;
        return bg == 7 ? a | A_REVERSE : bg == night_colour ? a | A_DIM : a;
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
        b = ansi_of_pc[bg & 7];
    // The night's dark grey, where the terminal has it; blue where it has
    // only the eight colours.
    if (bg == night_colour)
        b = COLORS >= 16 ? (short)(COLOR_BLACK + 8) : COLOR_BLUE;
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

int term_unicode(void)
{
    if (utf8 < 0)
        utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return utf8;
}

// One cell at row r, column c (0-based): printable ASCII as it is, a code
// point past Latin-1 (the map's) as a wide character on a UTF-8 terminal,
// anything else as '?'.
static void put_one(int r, int c, const cell &cl)
{
    char32_t ch = cl.ch;
    attr_t a = attributes(cl);
    if (ch >= 0x100 && term_unicode()) {
        const wchar_t text[2] = {(wchar_t)ch, L'\0'};
        cchar_t wide;
        setcchar(&wide, text, a & ~A_COLOR, (short)PAIR_NUMBER(a), nullptr);
        mvadd_wch(r, c, &wide);
        return;
    }
    if (ch < ' ' || ch > '~')
        ch = '?';
    mvaddch(r, c, (chtype)ch | a);
}

// The terminal's size as it is now, for ncurses: a resize while the shell
// had the terminal (the program stopped) is signalled to the shell only.
static void take_size(void)
{
    struct winsize ws;
    if (ioctl(tty_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
        (ws.ws_row != LINES || ws.ws_col != COLS))
        resizeterm(ws.ws_row, ws.ws_col);
}

static void paint(void)
{
    if (resumed) {   // the terminal was the shell's meanwhile
        resumed = 0;
        too_small = 0;
        take_size();
        invalidate();
    }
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
    int rows = !handed ? 0 : LINES < grid_rows ? LINES : grid_rows;
    int cols = COLS < grid_cols ? COLS : grid_cols;
    for (int r = 0; r < rows; r++) {
        const cell *row = handed[r];
        for (int c = 0; c < cols; c++) {
            if (same(row[c], painted[r][c]))
                continue;
            put_one(r, c, row[c]);
            painted[r][c] = row[c];
        }
    }
    refresh();
}

void term_paint(const cell grid[grid_rows][grid_cols])
{
    handed = grid;
    paint();
}

void term_bell(void)
{
    beep();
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
// alone tells whether a key is waiting, without ncurses' own work.  Returns
// how many it took, a resize included.
static int take_keys(void)
{
    int taken = 0;
    timeout(0);
    // wgetch, not getch: the console's own getch (conio) shares the name.
    for (int key; (key = wgetch(stdscr)) != ERR; taken++) {
        if (key == KEY_RESIZE) {
            invalidate();
            paint();
        } else if (held_count < held_size) {
            held[(held_next + held_count++) % held_size] = key;
        }
    }
    return taken;
}

// The terminal said it had input, yet ncurses read no key: its input is over
// (a hang-up, or no more to read), when nothing is waiting on it either.
static int ended(const struct pollfd &p)
{
    int waiting = 0;
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 ||
           ioctl(p.fd, FIONREAD, &waiting) != 0 || waiting == 0;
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
    struct pollfd p[1 + watch_room] = {{tty_fd, POLLIN, 0}};
    int watched = watch_fill ? watch_fill(p + 1, watch_room) : 0;
    int ready = poll(p, (nfds_t)(1 + watched), ms);
    if (watched > 0)
        watch_serve(p + 1, watched);
    if (ready < 0 || p[0].revents != 0) {   // a signal (a resize among them) too
        if (take_keys() == 0 && p[0].revents != 0 && ended(p[0]))
            input_ended = 1;
    }
}

int term_key(int wait_ms, int codes[term_codes])
{
    long until = monotonic_ms() + (wait_ms > 0 ? wait_ms : 0);
    // A wait also catches up with a resize signalled while no look was made.
    if (wait_ms != 0)
        take_keys();
    for (;;) {
        if (caught || input_ended) {
            codes[0] = end_code;
            return 1;
        }
        if (resumed)
            paint();
        if (held_count > 0) {
            int key = held[held_next];
            held_next = (held_next + 1) % held_size;
            held_count--;
            if (key != suspend_key)
                return translate(key, codes);
            // As the terminal's own key does, for the whole job; the wait
            // goes on once it is continued.
            if (suspends)
                kill(0, SIGTSTP);
            continue;
        }
        long left = until - monotonic_ms();
        if (wait_ms >= 0 && left > wait_ms) {
            // The monotonic clock went back, as only a faked one does
            // (libfaketime steps it with its wall clock): the wait starts again.
            left = wait_ms;
            until = monotonic_ms() + left;
        }
        if (wait_ms >= 0 && left <= 0) {
            look(0);
            if (held_count == 0 && !caught && !input_ended && !resumed)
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
