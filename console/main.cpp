// birdwatch: real-time satellite tracking console.
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "control/control.h"
#include "control/hooks.h"
#include "model/constants.h"
#include "model/thetag.h"
#include "observer/clock.h"
#include "console/inputs/ages.h"
#include "console/inputs/catalogue.h"
#include "console/terminal/conio.h"
#include "console/table/cycle.h"
#include "console/inputs/elements.h"
#include "console/inputs/folder.h"
#include "console/options.h"
#include "console/passlist/passlist.h"
#include "console/passlist/stations.h"
#include "console/inputs/report.h"
#include "console/table/screen.h"
#include "console/table/simulated.h"
#include "console/inputs/station.h"
#include "console/inputs/mask.h"
#include "console/inputs/transponders.h"
#include "console/terminal/backend.h"

// Opens the data folder's file `name`, or ends the program saying why.
static FILE *open_input(const char *name)
{
    char path[path_size];
    if (!data_file(name, path, sizeof path)) {
        fprintf(stderr, "birdwatch: the path of %s is too long\n", name);
        exit(1);
    }
    FILE *f = fopen(path, "r");
    if (!f) {
        fprintf(stderr, "birdwatch: cannot open %s: %s\n", path, strerror(errno));
        exit(1);
    }
    return f;
}

// What the program printed on the standard output (the help, the version,
// the pass list) reached it: else the reason on the standard error and
// status 1, so that a list lost to a full disk or a closed output is not
// taken for one printed.
static int written(int status)
{
    // The reason is the flush's, or that of the write that failed before
    // it (the pass list flushes its own lines).
    const int before = errno;
    errno = 0;
    if (fflush(stdout) == 0 && !ferror(stdout))
        return status;
    const int fault = errno ? errno : before;
    fprintf(stderr, "birdwatch: cannot write to the standard output%s%s\n", fault ? ": " : "",
            fault ? strerror(fault) : "");
    return 1;
}

int main(int argc, char **argv)
{
    atexit(exit_function1);
    // The character set only, for the terminal's UTF-8: the numbers printed
    // and read keep their decimal point whatever the environment's locale.
    setlocale(LC_CTYPE, "");
    int status = parse_options(argc, argv);
    if (status == 0)
        return written(status);
    if (status < 0)
        status = read_settings();
    if (status >= 0)
        return status;
    // Before anything reads the clock: the loading's ages, the list's start.
    simulation_start();
    // On a simulated clock the antenna and the radio are left alone unless
    // --live-control asks: the rotator and the radio given are dropped.
    if (!simulation_steers())
        control_drop();
    if (choose_folder() != 0)
        return 1;
    FILE *sat_id = open_input("sat-id.dat");
    if (open_elements() != 0)
        return 1;
    // The pass list goes to the standard output, for a pipe or a file, and
    // needs no terminal: what the program has to say on the way goes to the
    // standard error.  Tracking needs a terminal: looked for before anything
    // is loaded or asked, whatever the standard input and output are.
    if (!list_passes)
        if (const char *fault = term_find()) {
            fprintf(stderr, "birdwatch: %s\n", fault);
            return 1;
        }
    FILE *said = list_passes ? stderr : stdout;
    // A file or a pipe gets the report as plain text, a line each.
    const int plain = !isatty(fileno(said));
    report_plain(plain);
    const time_t from = list_start(wall_seconds());
    // A list of days to come judges the sets' epochs at its start.
    judge_epochs_at(list_passes ? from : 0);
    load_elements(sat_id, said);
    load_transponders();
    char state[folder_size];
    state_folder(state, sizeof state);
    control_state(state);
    report_folder();
    report_model();
    report_ages(days_of(list_passes ? from : wall_seconds()));
    if (load_horizon() != 0)
        return 1;
    status = check_late_options();
    if (status >= 0)
        return status;
    // A list of no satellite is no list: a job that reads it must not take
    // it for hours without a pass.  (The table waits for sets instead.)
    if (list_passes && birds == 0) {
        report_end_line();
        fputs("birdwatch: no satellite to list: no entry of sat-id.dat has an element set\n", stderr);
        return 1;
    }
    // Several stations, for the pass list alone: each a station file or a
    // locator.
    if (list_passes && station_count > 1) {
        for (int s = 0; s < station_count; s++) {
            double lat, lon, h;
            if (const char *fault = station_named(station_args[s], &lat, &lon, &h)) {
                report_end_line();
                fprintf(stderr, "birdwatch: %s\n", fault);
                return 2;
            }
            list_station_add(station_args[s], lat, lon, h);
        }
        report_end_line();
        if (!plain)
            fputc('\n', stderr);   // the list apart from the report on the screen
        if (mutual_list)
            print_mutual(stdout, from);
        else
            print_station_passes(stdout, from);
        return written(0);
    }
    // One station for the list: a name that is no file may be a locator.
    if (list_passes && station_arg && !station_file_there(station_arg) && take_locator(station_arg))
        station_arg = nullptr;
    char *named[] = {argv[0], (char *)station_arg};
    select_station(station_arg ? 2 : 1, named, stdin, list_passes ? stderr : term_asking());
    if (list_passes) {
        report_end_line();
        if (!plain)
            fputc('\n', stderr);   // the list apart from the report on the screen
        print_passes(stdout, from);
        return written(0);
    }
    // The messages stay on the terminal's normal screen: end their line, so
    // that the shell's prompt starts a line of its own after the run.
    report_end_line();

    if (console_open() != 0) {
        fprintf(stderr, "birdwatch: cannot use this terminal\n");
        return 1;
    }
    layout(station);
    term_watch(control_fill, control_serve);
    track(qth);
    term_watch(nullptr, nullptr);
    control_close();
    hooks_close();
    int sig = term_signal();
    return sig ? 128 + sig : 0;
}
