// birdwatch: real-time satellite tracking console.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "../model/constants.h"
#include "catalogue.h"
#include "conio.h"
#include "cycle.h"
#include "report.h"
#include "screen.h"
#include "station.h"
#include "term.h"

static const char usage[] =
    "usage: birdwatch [--model sgp|sgp4] [STATION-FILE]\n"
    "       birdwatch --version | --help\n"
    "\n"
    "Tracks the satellites listed in sat-id.dat with the element sets in\n"
    "keps.dat, both read from the current folder, as seen from the station\n"
    "whose latitude (degrees north), longitude (degrees east, west negative)\n"
    "and height (km) STATION-FILE holds.  Without STATION-FILE its name is\n"
    "asked for.  --model sgp4 computes the orbits with SGP4 and its deep-space\n"
    "part, with which the published element sets are fitted; the default is\n"
    "SGP (Spacetrack Report No. 3).\n"
    "\n"
    "Keys: cursor up / down move the table by one satellite, page up / down\n"
    "by twelve; any other key quits.  See birdwatch(1).\n";

static int choose_model(const char *name)
{
    static const struct {
        const char *name;
        int16_t model;
    } models[] = {{"sgp", model_sgp}, {"sgp4", model_sgp4}};
    for (const auto &m : models)
        if (strcmp(name, m.name) == 0) {
            orbit_model = m.model;
            return 1;
        }
    return 0;
}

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
    // --model comes before the station file's name, which stays argv[1].
    if (argc >= 2 && strcmp(argv[1], "--model") == 0) {
        if (argc < 3 || !choose_model(argv[2])) {
            char shown[32];
            fprintf(stderr, "birdwatch: --model takes sgp or sgp4, not %s\n",
                    argc < 3 ? "nothing" : printable(argv[2], shown, sizeof shown));
            return 1;
        }
        argv[2] = argv[0];
        argc -= 2;
        argv += 2;
    }
    FILE *sat_id = open_input("sat-id.dat");
    FILE *keps_data = open_input("keps.dat");
    load_catalogue(sat_id, keps_data, stdout);
    report_model();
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
