// The program's own figures for the reference tests: loads a folder's
// catalogue as the program does and prints, for every satellite, what the
// table computes at a given moment, or the position and velocity that the
// model gives at given moments, or the moments it enters or leaves the
// earth's shadow.
//   usage: look table [--model sgp4] FOLDER STATION-FILE UNIX-SECONDS
//          look positions [--model sgp4] FOLDER UNIX-SECONDS...
//          look shadows --model sgp4 FOLDER STATION-FILE FROM UNTIL
// UNIX-SECONDS of the table may have a fraction: the clock reads it.
// Table lines: name|elevation|azimuth|range km|range rate km/s|next event
// (rise or set)|found|its time (s since 1970)|the row as shown.
// Position lines: name|s since 1970|x|y|z km|xdot|ydot|zdot km/s.
// Shadow lines: name|the first second in or out of the shadow.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/inputs/catalogue.h"
#include "console/terminal/conio.h"
#include "console/table/cycle.h"
#include "console/inputs/report.h"
#include "model/constants.h"
#include "model/sgp.h"
#include "model/sgp4.h"
#include "model/thetag.h"
#include "observer/clock.h"
#include "observer/earth.h"
#include "observer/passes.h"
#include "console/table/events.h"
#include "term_script.h"

static timespec moment;
static timespec fixed_clock(void)
{
    return moment;
}

// Seconds since 1970 with a fraction, as a clock reading.
static timespec reading(const char *seconds)
{
    double s = atof(seconds);
    timespec t;
    t.tv_sec = (time_t)floor(s);
    t.tv_nsec = (long)((s - (double)t.tv_sec) * 1e9 + 0.5);
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

static int load(const std::string &folder)
{
    FILE *sat_id = fopen((folder + "/sat-id.dat").c_str(), "r");
    FILE *keps = fopen((folder + "/keps.dat").c_str(), "r");
    if (!sat_id || !keps) {
        fprintf(stderr, "look: cannot open the files of %s\n", folder.c_str());
        return 0;
    }
    load_catalogue(sat_id, keps, nullptr);
    table_fit();
    fclose(sat_id);
    fclose(keps);
    return 1;
}

static int table(const char *folder, const char *station_file, timespec moment_read)
{
    time_t at = moment_read.tv_sec;
    if (!load(folder))
        return 1;
    FILE *qth = fopen(station_file, "r");
    if (!qth || station_read(qth)) {
        fprintf(stderr, "look: no station in %s\n", station_file);
        return 1;
    }
    console_open();
    script_keys(nullptr, 0, 0);
    set_clock(fixed_clock);
    for (int i = 0; i < birds; i++) {
        // Twice: the second time the row shows the event that the search
        // between the two found, as in the cycle.
        for (int pass = 0; pass < 2; pass++) {
            moment = moment_read;
            start_clock();
            track_one(i, 0, qth);
            if (pass == 0)
                search_one(i, 1, at);
        }
        double e = el, a = az, r = range, rr = rrate;
        int rising = e <= 0;
        time_t when = 0;
        int found = find_event(i, at, rising, &when);
        std::string row;
        for (int c = 0; c < 80; c++)
            row += console_row(4)[c].ch;
        printf("%s|%.6f|%.6f|%.6f|%.8f|%s|%d|%ld|%s\n", bird[i].name, e, a, r, rr, rising ? "rise" : "set", found,
               (long)when, row.c_str());
    }
    return 0;
}

static int positions(const char *folder, int n, char **times)
{
    if (!load(folder))
        return 1;
    for (int i = 0; i < birds; i++)
        for (int k = 0; k < n; k++) {
            time_t t = (time_t)atol(times[k]);
            use_set(i);
            propagate((days_of(t) - set_epoch(element_sets[i])) * xmnpda);
            iflag = 1;
            if (orbit_error)
                continue;
            printf("%s|%ld|%.6f|%.6f|%.6f|%.9f|%.9f|%.9f\n", bird[i].name, (long)t, x, y, z, xdot, ydot, zdot);
        }
    return 0;
}

// Every moment at which a satellite enters or leaves the earth's shadow
// from FROM to UNTIL, as the pass list's visibility sees it.
static int shadows(const char *folder, const char *station_file, time_t from, time_t until)
{
    if (!load(folder))
        return 1;
    FILE *qth = fopen(station_file, "r");
    if (!qth || station_read(qth)) {
        fprintf(stderr, "look: no station in %s\n", station_file);
        return 1;
    }
    fclose(qth);
    for (int i = 0; i < birds; i++)
        for (time_t t = from; (t = shadow_change(i, t, until)) != 0;)
            printf("%s|%ld\n", bird[i].name, (long)t);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 5 && strcmp(argv[1], "table") == 0)
        return table(argv[2], argv[3], reading(argv[4]));
    if (argc == 7 && strcmp(argv[1], "table") == 0 && strcmp(argv[2], "--model") == 0 &&
        strcmp(argv[3], "sgp4") == 0) {
        orbit_model = model_sgp4;
        return table(argv[4], argv[5], reading(argv[6]));
    }
    if (argc >= 6 && strcmp(argv[1], "positions") == 0 && strcmp(argv[2], "--model") == 0 &&
        strcmp(argv[3], "sgp4") == 0) {
        orbit_model = model_sgp4;
        return positions(argv[4], argc - 5, argv + 5);
    }
    if (argc >= 4 && strcmp(argv[1], "positions") == 0)
        return positions(argv[2], argc - 3, argv + 3);
    if (argc == 8 && strcmp(argv[1], "shadows") == 0 && strcmp(argv[2], "--model") == 0 &&
        strcmp(argv[3], "sgp4") == 0) {
        orbit_model = model_sgp4;
        return shadows(argv[4], argv[5], (time_t)atol(argv[6]), (time_t)atol(argv[7]));
    }
    fprintf(stderr, "usage: look table [--model sgp4] FOLDER STATION-FILE UNIX-SECONDS\n"
                    "       look positions [--model sgp4] FOLDER UNIX-SECONDS...\n"
                    "       look shadows --model sgp4 FOLDER STATION-FILE FROM UNTIL\n");
    return 2;
}
