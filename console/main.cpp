// birdwatch: real-time satellite tracking console.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "catalogue.h"
#include "conio.h"
#include "cycle.h"
#include "screen.h"
#include "station.h"
#include "term.h"

static const char usage[] =
    "usage: birdwatch [STATION-FILE]\n"
    "       birdwatch --version | --help\n"
    "\n"
    "Tracks the satellites listed in sat-id.dat with the element sets in\n"
    "keps.dat, both read from the current folder, as seen from the station\n"
    "whose latitude (degrees north), longitude (degrees east, west negative)\n"
    "and height (km) STATION-FILE holds.  Without STATION-FILE its name is\n"
    "asked for.\n"
    "\n"
    "Keys: cursor up / down move the table by one satellite, page up / down\n"
    "by twelve; any other key quits.  See birdwatch(1).\n";

static FILE *open_input(const char *name)
{
    FILE *f = fopen(name, "r");
    if (!f) {
        fprintf(stderr, "birdwatch: cannot open %s: %s\n", name, strerror(errno));
        exit(1);
    }
    return f;
}

int main(int argc, char **argv)
{
    atexit(exit_function1);
    if (argc >= 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
        fputs(usage, stdout);
        return 0;
    }
    if (argc >= 2 && strcmp(argv[1], "--version") == 0) {
        printf("birdwatch %s\n", BIRDWATCH_VERSION);
        return 0;
    }
    FILE *sat_id = open_input("sat-id.dat");
    FILE *keps_data = open_input("keps.dat");
    load_catalogue(sat_id, keps_data, stdout);
    report_ages(days_of(time(nullptr)));
    select_station(argc, argv, stdin);
    // The messages stay on the terminal's normal screen: end their line, so
    // that the shell's prompt starts a line of its own after the run.
    putchar('\n');

    if (console_open() != 0) {
        fprintf(stderr, "\nbirdwatch: cannot use this terminal (is TERM set?)\n");
        return 1;
    }
    layout(station);
    track(qth);
    int sig = term_signal();
    return sig ? 128 + sig : 0;
}
