// The floor of the tracking cycle: a bare curses loop that does what the
// frames must do and nothing else.  25 times a second it reads the station
// file once for each of 12 rows (its first bytes, as the program reads the
// record), writes the 12 rows and the clock line, refreshes the screen and
// waits for keys by poll until the next frame; x (the program's quit key)
// or q ends it.  It takes the
// program's command line and uses only its last word, the station file, so
// that tools/bench-paced.sh runs it as it runs the program.
//   usage: bare_loop [OPTIONS...] STATION
#include <cstdio>
#include <ctime>

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

constexpr int rows = 12;
constexpr long frame_ns = 40000000;   // 25 frames a second
constexpr int record_bytes = 512;     // the station record's look

static long now_ns(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000L + t.tv_nsec;
}

int main(int argc, char **argv)
{
    const int station = argc > 1 ? open(argv[argc - 1], O_RDONLY) : -1;
    initscr();
    cbreak();
    noecho();
    nodelay(stdscr, TRUE);
    keypad(stdscr, TRUE);
    curs_set(0);
    long next = now_ns();
    for (unsigned frame = 0;; frame++) {
        const time_t t = time(nullptr);
        struct tm zulu;
        gmtime_r(&t, &zulu);
        mvprintw(0, 0, "%02d:%02d:%02d UTC", zulu.tm_hour, zulu.tm_min, zulu.tm_sec);
        for (int r = 0; r < rows; r++) {
            char record[record_bytes];
            const ssize_t n = station >= 0 ? pread(station, record, sizeof record, 0) : 0;
            mvprintw(5 + r, 0, "SAT %-8d %6.1f %5.1f %8.1f %7.3f %6.2f %7.2f %5ld", r, (frame % 3600) / 10.0,
                     (r * 7 + frame) % 900 / 10.0, 1000.0 + frame % 1000, (frame % 2000) / 1000.0, 12.5 + r,
                     (frame % 36000) / 100.0, (long)n);
        }
        refresh();
        next += frame_ns;
        for (;;) {
            const long left = next - now_ns();
            if (left <= 0)
                break;
            pollfd in = {0, POLLIN, 0};
            if (poll(&in, 1, (int)((left + 999999) / 1000000)) > 0) {
                const int key = getch();
                if (key == 'x' || key == 'q') {
                    endwin();
                    return 0;
                }
            }
        }
    }
}
