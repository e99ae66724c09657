/*
 * Turns the command line and the settings file into calls on the modules that hold the values;
 * little beyond the station names stays here. One table drives it all: parse_options builds
 * getopt's tables from it and read_settings looks its lines up in it, both handing the text to the
 * entry's taker. The order of calls matters: parse_options first records in given what the command
 * line set, then read_settings fills in the rest, and check_late_options follows once the
 * catalogue is loaded. All three return -1 to go on, so that 0 and above can be exit statuses.
 */
#include "console/options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <getopt.h>

#include "model/constants.h"
#include "control/control.h"
#include "control/hooks.h"
#include "control/udp.h"
#include "console/table/announce.h"
#include "console/table/bell.h"
#include "console/table/follow.h"
#include "console/table/simulated.h"
#include "console/inputs/folder.h"
#include "console/inputs/elements.h"
#include "console/passlist/passlist.h"
#include "console/passlist/stations.h"
#include "console/inputs/report.h"
#include "console/inputs/station.h"
#include "console/inputs/mask.h"
#include "console/inputs/transponders.h"

// Points into argv, as the entries of station_args do: nothing is copied, so argv must outlive
// them.
const char *station_arg;
const char *station_args[most_list_stations];
int station_count;

constexpr int usage_error = 2;   // the status of every usage error
constexpr int value_size = 32;   // characters of a wrong value that a message shows

// Kept by hand apart from the options table: an option added, or a range changed there, has to be
// written here as well.
static const char usage[] =
    "usage: birdwatch [OPTION]... [STATION-FILE]\n"
    "       birdwatch --passes [--hours N] [--min-elevation DEG] [--start TIME]\n"
    "                 [--format text|csv|json] [--mutual] [OPTION]...\n"
    "                 [STATION-FILE | LOCATOR]...\n"
    "\n"
    "Tracks the satellites listed in sat-id.dat with the element sets in\n"
    "keps.dat, as seen from the station whose latitude (degrees north),\n"
    "longitude (degrees east, west negative) and height (km) STATION-FILE\n"
    "holds.  Without STATION-FILE its name is asked for.  Both files are read\n"
    "from the data folder: the one --folder names, else the current folder\n"
    "when it holds sat-id.dat, else $XDG_CONFIG_HOME/birdwatch\n"
    "(~/.config/birdwatch).  A station file named without a slash is looked\n"
    "for in the current folder, then in the data folder.\n"
    "\n"
    "Options, anywhere on the line; \"--\" ends them:\n"
    "  -d, --folder DIR    the data folder, holding sat-id.dat and keps.dat\n"
    "  -e, --elements FILE read the element sets from FILE instead of keps.dat\n"
    "                      (two-line sets, or OMM in CSV, JSON or XML); given\n"
    "                      again, from every FILE: the newest set of each\n"
    "                      satellite is used\n"
    "  -m, --model MODEL   sgp (Spacetrack Report No. 3, the default) or sgp4\n"
    "                      (SGP4 and its deep-space part, with which the\n"
    "                      published element sets are fitted)\n"
    "      --rotator HOST:PORT  steer the antenna through hamlib's rotctld\n"
    "                      there (a bare PORT: this machine; its port is 4533)\n"
    "      --radio HOST:PORT    tune the radio for the Doppler shift through\n"
    "                      hamlib's rigctld there (its port is 4532)\n"
    "      --follow NAME   the satellite of sat-id.dat they follow (default:\n"
    "                      the passes as they come)\n"
    "      --rotator-step DEG   move the antenna when off by more (default 2)\n"
    "      --radio-step HZ      retune when a frequency moved by HZ (default: by\n"
    "                      the mode, 20 for SSB and CW, 500 for FM, else 10)\n"
    "      --transponders FILE  the satellites' transponders from FILE instead\n"
    "                      of transponders.dat (hand-made, or SatNOGS's JSON\n"
    "                      list of transmitters); given again, from every FILE\n"
    "      --transponder LABEL  the transponder used first, when the followed\n"
    "                      satellite has one of that label\n"
    "      --radio-vfos DOWN,UP the radio's receivers for the downlink and the\n"
    "                      uplink, as hamlib names them (Sub,Main; VFOA,VFOB):\n"
    "                      rigctld must run with --vfo\n"
    "      --doppler SIDES both, down, up or none: the sides whose Doppler\n"
    "                      shift is followed (default both)\n"
    "      --radio-lo DOWN,UP   converters' frequencies (MHz) taken off what is\n"
    "                      sent and put back on what is read (9750,0)\n"
    "      --offset DOWN,UP     the radio's calibration (Hz) on the downlink and\n"
    "                      the uplink of the first transponder used, kept in\n"
    "                      $XDG_STATE_HOME/birdwatch/offsets.dat\n"
    "      --passes        print the passes of the coming hours and exit:\n"
    "                      one line a pass, in order of rise; no terminal needed\n"
    "      --hours N       the hours the list covers, 1 to 240 (default 24)\n"
    "      --mutual        with several stations: the windows in which a\n"
    "                      satellite is above all their horizons at once\n"
    "      --min-elevation DEG  only passes whose highest elevation reaches DEG\n"
    "      --start TIME    the list from TIME, UTC, as YYYY-MM-DD HH:MM:SS\n"
    "                      (default: now)\n"
    "      --format FORMAT the pass list as text (the default), csv or json\n"
    "      --bell          ring the terminal's bell when a satellite of the\n"
    "                      page rises\n"
    "      --locator LOC   the station is the middle of the Maidenhead square\n"
    "                      LOC (4, 6, 8 or 10 characters), instead of a file\n"
    "      --horizon FILE  the station's horizon mask: lines of azimuth and the\n"
    "                      lowest elevation seen there (default: horizon.dat\n"
    "                      of the data folder, when there)\n"
    "      --no-config     do not read the settings file, birdwatch.conf in\n"
    "                      $XDG_CONFIG_HOME/birdwatch: one long option a line\n"
    "                      with its value, the command line winning over it\n"
    "      --at TIME       run the clock from TIME, UTC, as YYYY-MM-DD HH:MM:SS\n"
    "      --speed N       run the clock at N times real time (default 1)\n"
    "      --live-control  steer the rotator and the radio on a clock that\n"
    "                      --at or --speed set (else they are left alone)\n"
    "      --on-event PROGRAM   run PROGRAM, without a shell or arguments, at\n"
    "                      each PREAOS, AOS, MAXEL and LOS of every satellite,\n"
    "                      the event's facts in BIRDWATCH_* variables\n"
    "      --udp-events HOST:PORT  send each event there as a line of JSON\n"
    "      --warn MIN      PREAOS comes MIN minutes before a rise (default 5)\n"
    "  -h, --help          print this help and exit\n"
    "  -V, --version       print the version and exit\n"
    "\n"
    "Keys: cursor up / down move the table by one satellite, page up / down\n"
    "by twelve; Ctrl-Z suspends; on a clock that --at or --speed set, + and -\n"
    "step it a minute, > and < an hour, = back to now; with --radio and a\n"
    "transponder in use, T the next transponder, [ ] the uplink's offset, { }\n"
    "the downlink's; any other key quits.  See birdwatch(1).\n";

// Each option's value goes to the module that uses it; a taker returns 0
// when the value is one the option cannot take.
static int take_model(const char *value)
{
    // Names are compared whole and with their case: "sgp4" matches the second entry, "SGP4" none,
    // and orbit_model is then left as it was.
    static const struct {
        const char *name;
        int16_t model;
    } models[] = {{"sgp", model_sgp}, {"sgp4", model_sgp4}};
    for (const auto &m : models)
        if (strcmp(value, m.name) == 0) {
            orbit_model = m.model;
            return 1;
        }
    return 0;
}

// Returns 1, "value taken", like any taker; it is the entry's ends that makes parse_options stop
// with status 0. Whether the text got out is checked by main's flush afterwards.
static int show_help(const char *)
{
    fputs(usage, stdout);
    return 1;
}

static int show_version(const char *)
{
    printf("birdwatch %s\n", BIRDWATCH_VERSION);
    return 1;
}

static int no_settings;   // --no-config: the settings file is not read

// Works from the command line alone: take_setting knows this function by its address and refuses
// the entry in the file, which would already be open by then.
static int take_no_config(const char *)
{
    no_settings = 1;
    return 1;
}

enum ending { goes_on, ends };   // whether the program ends after the option

// An entry's position is its identity: it indexes given and makes the code of an option without a
// letter. A flag's taker gets a null pointer from the command line but an empty string from the
// settings file, so it must not read its value. It must also return nonzero, since the refusal
// message reads the value and the takes text, which flags lack.
static const struct {
    const char *name;
    char letter;         // the short form; 0 when there is none
    int has_value;       // required_argument or no_argument: never optional
    int (*take)(const char *value);
    ending after;
    const char *takes;   // what a wrong value is told it can be
} options[] = {
    {"folder", 'd', required_argument, take_folder, goes_on, "the path of a folder"},
    {"elements", 'e', required_argument, take_elements, goes_on, "the name of a file (at most 32 of them)"},
    {"model", 'm', required_argument, take_model, goes_on, "sgp or sgp4"},
    {"rotator", 0, required_argument, take_rotator, goes_on, "HOST:PORT or PORT, with a host that is known"},
    {"radio", 0, required_argument, take_radio, goes_on, "HOST:PORT or PORT, with a host that is known"},
    {"follow", 0, required_argument, take_follow, goes_on, "the name of a satellite of sat-id.dat"},
    {"rotator-step", 0, required_argument, take_rotator_step, goes_on, "degrees, more than 0 and up to 90"},
    {"radio-step", 0, required_argument, take_radio_step, goes_on, "whole Hz, from 1 to 1000000"},
    {"transponders", 0, required_argument, take_transponders, goes_on, "the name of a file (at most 4 of them)"},
    {"transponder", 0, required_argument, take_transponder, goes_on, "a transponder's label, one word of at most 15 characters"},
    {"radio-vfos", 0, required_argument, take_radio_vfos, goes_on, "two of hamlib's VFO names, DOWN,UP, such as Sub,Main"},
    {"doppler", 0, required_argument, take_doppler, goes_on, "both, down, up or none"},
    {"radio-lo", 0, required_argument, take_radio_lo, goes_on, "two converters' frequencies in MHz, DOWN,UP, such as 9750,0"},
    {"offset", 0, required_argument, take_offset, goes_on, "two offsets in Hz, DOWN,UP, each within 1000000 either way"},
    {"passes", 0, no_argument, take_passes, goes_on, nullptr},
    {"hours", 0, required_argument, take_hours, goes_on, "a whole number of hours from 1 to 240"},
    {"min-elevation", 0, required_argument, take_min_elevation, goes_on, "degrees from 0 to 90"},
    {"start", 0, required_argument, take_start, goes_on, "a UTC time YYYY-MM-DD HH:MM:SS from 1970 to 2099"},
    {"bell", 0, no_argument, take_bell, goes_on, nullptr},
    {"locator", 0, required_argument, take_locator, goes_on, "a Maidenhead locator of 4, 6, 8 or 10 characters"},
    {"no-config", 0, no_argument, take_no_config, goes_on, nullptr},
    {"horizon", 0, required_argument, take_horizon, goes_on, "the name of a file"},
    {"mutual", 0, no_argument, take_mutual, goes_on, nullptr},
    {"format", 0, required_argument, take_format, goes_on, "text, csv or json"},
    {"at", 0, required_argument, take_at, goes_on, "a UTC time YYYY-MM-DD HH:MM:SS from 1970 to 2099"},
    {"speed", 0, required_argument, take_speed, goes_on, "a number more than 0 and up to 3600"},
    {"live-control", 0, no_argument, take_live_control, goes_on, nullptr},
    {"on-event", 0, required_argument, take_on_event, goes_on, "a program that can be run"},
    {"udp-events", 0, required_argument, take_udp_events, goes_on, "HOST:PORT or PORT, with a host that is known"},
    {"warn", 0, required_argument, take_warn, goes_on, "a whole number of minutes from 1 to 1440"},
    {"help", 'h', no_argument, show_help, ends, nullptr},
    {"version", 'V', no_argument, show_version, ends, nullptr},
};
// Counted from the table, so the arrays and loops below grow with a new entry by themselves.
constexpr int option_count = sizeof options / sizeof options[0];

static bool given[option_count];   // the command line gave the option: the settings file's line gives way

// Takers that can say more of why they refused a value: that reason
// follows the value in the message.
static const struct {
    // The key of the lookup: the same function pointer as in the options table, so no name has to
    // be repeated.
    int (*take)(const char *value);
    const char *(*why)(void);
} reasons[] = {
    {take_locator, locator_fault},
};

// Asked right after the taker refused a value; nullptr when the taker has no more to say, and the
// message then ends at the value.
static const char *reason_of(int (*take)(const char *))
{
    for (const auto &r : reasons)
        if (r.take == take)
            return r.why();
    return nullptr;
}

// Returns the status as well as printing the hint, so that a caller can end with it in one
// statement once its own message is out.
static int usage_fault(void)
{
    fputs("Try 'birdwatch --help' for more information.\n", stderr);
    return usage_error;
}

// Cannot be part of parse_options, because the name can be judged only against satellites that are
// loaded after the command line is read.
int check_late_options(void)
{
    if (follow_known())
        return -1;
    char shown[value_size];
    // The start-up report's last line is still open, on the terminal or
    // (with the pass list) on the standard error.
    report_end_line();
    fprintf(stderr, "birdwatch: --follow takes a satellite tracked from sat-id.dat, not %s\n",
            printable(follow_given(), shown, sizeof shown));
    return usage_fault();
}

int parse_options(int argc, char **argv)
{
    // Long options and the short string from the one table; a long option
    // without a letter gets a code past every character.
    static option longs[option_count + 1];
    // Room for the worst case, a letter and a colon for each entry, and the terminator.
    static char shorts[2 * option_count + 1];
    int n = 0;
    for (int k = 0; k < option_count; k++) {
        // The code getopt_long will return for the entry. "folder" gives 'd' whether written -d or
        // --folder; "rotator", at index 3 and without a letter, gives 256 + 3 = 259, which no
        // character can equal.
        longs[k] = {options[k].name, options[k].has_value, nullptr,
                    options[k].letter ? options[k].letter : 256 + k};
        if (options[k].letter) {
            shorts[n++] = options[k].letter;
            if (options[k].has_value == required_argument)
                shorts[n++] = ':';
        }
    }
    // With the table as it stands the string is "d:e:m:hV": a colon after each letter that needs a
    // value.
    shorts[n] = '\0';
    // getopt_long finds the end of the array by this entry of zeros.
    longs[option_count] = {nullptr, 0, nullptr, 0};

    // getopt's own messages name the program as invoked.  An optind of 0
    // starts glibc's getopt afresh (1 would keep the place it had reached
    // within a group of short options), so that tests can parse again.
    opterr = 1;
    optind = 0;
    station_arg = nullptr;
    station_count = 0;
    no_settings = 0;
    // Left set from an earlier parse, a flag here would make read_settings pass over that option's
    // line.
    for (bool &g : given)
        g = false;
    int index, code;
    // GNU getopt_long moves the arguments that are no options to the end of argv as it goes
    // (unless POSIXLY_CORRECT is set), leaving optind at the first of them. This is what allows
    // options after a station, and the loop over the stations below relies on it.
    while ((code = getopt_long(argc, argv, shorts, longs, &index)) != -1) {
        // An unknown option or a missing value: getopt has printed its message already, opterr
        // being 1, so only the hint follows.
        if (code == '?')
            return usage_fault();
        // Finds the entry again from the code, by the same expression that made it; the two must
        // change together.
        int k = 0;
        while (k < option_count && (options[k].letter ? options[k].letter : 256 + k) != code)
            k++;
        if (k == option_count)
            return usage_fault();
        given[k] = true;
        if (!options[k].take(optarg)) {
            char shown[value_size];
            const char *why = reason_of(options[k].take);
            // For example "--model takes sgp or sgp4, not sgp5". An empty value is put in words,
            // as the message would otherwise end in nothing.
            fprintf(stderr, "birdwatch: --%s takes %s, not %s%s%s\n", options[k].name, options[k].takes,
                    optarg[0] ? printable(optarg, shown, sizeof shown) : "an empty value", why ? ": " : "",
                    why ? why : "");
            return usage_fault();
        }
        // Ends at once, with the rest of the line unread: "--help --bogus" prints the help, while
        // "--bogus --help" is a usage error.
        if (options[k].after == ends)
            return 0;
    }
    // Tracking takes one station; the pass list several.
    for (; optind < argc; optind++) {
        // The stations are counted only after every option is read, since --passes may stand
        // behind them on the line. The first name always passes, station_arg being still null; the
        // second needs the list.
        if (station_arg && !list_passes) {
            fputs("birdwatch: more than one station file given\n", stderr);
            return usage_fault();
        }
        // Tested before the store, so station_args is never written past its end.
        if (station_count == most_list_stations) {
            fprintf(stderr, "birdwatch: more than %d stations given\n", most_list_stations);
            return usage_fault();
        }
        station_args[station_count++] = argv[optind];
        // Set again on each turn to the same first name, which keeps the two in step.
        station_arg = station_args[0];
    }
    if (mutual_list && (!list_passes || station_count < 2)) {
        fputs("birdwatch: --mutual takes --passes and two or more stations\n", stderr);
        return usage_fault();
    }
    if (station_arg && locator_given()) {
        fputs("birdwatch: a station file and --locator both given\n", stderr);
        return usage_fault();
    }
    return -1;
}

// The settings file's lines: "name value", one long option a line;
// blanks around them, and a # at the start of a line or after a blank
// begins a comment.
constexpr int settings_line_size = 1024;

// Trims in place and returns a pointer into the same buffer: the end is cut by writing
// terminators, the start by moving the pointer. "  model sgp4 \n" becomes "model sgp4"; text of
// blanks alone becomes the empty string.
static char *trimmed(char *text)
{
    // The cast is needed because isspace is undefined for negative values, which bytes of UTF-8
    // are where char is signed.
    while (isspace((unsigned char)*text))
        text++;
    size_t n = strlen(text);
    while (n > 0 && isspace((unsigned char)text[n - 1]))
        text[--n] = '\0';
    return text;
}

// What is wrong with a settings line: printed with the file and line.
static int settings_fault(const char *path, int line, const char *what, const char *text)
{
    // The path gets a buffer of its own size, while the text is cut to the few characters of
    // value_size.
    char shown[value_size], path_shown[path_size];
    fprintf(stderr, "birdwatch: %s:%d: %s%s\n", printable(path, path_shown, sizeof path_shown), line, what,
            text ? printable(text, shown, sizeof shown) : "");
    return usage_error;
}

// One line of the settings file, taken unless the command line gave its
// option; -1, or the status after its message.
static int take_setting(const char *path, int number, char *line)
{
    // A # inside a word is kept: "on-event /opt/a#b # note" leaves "on-event /opt/a#b ". Testing
    // for the line's start first also keeps c[-1] from reading before the buffer.
    for (char *c = line; *c; c++)
        if (*c == '#' && (c == line || isspace((unsigned char)c[-1]))) {
            *c = '\0';
            break;
        }
    char *name = trimmed(line);
    // Nothing but blanks or a comment: no setting, and no error.
    if (!*name)
        return -1;
    // Splits at the first blank only, so a value may hold blanks: "follow ONE TWO" gives the name
    // "follow" and the value "ONE TWO". Without a value the pointer stays on the terminator
    // instead of stepping past it, and the value is the empty string.
    char *value = name;
    while (*value && !isspace((unsigned char)*value))
        value++;
    if (*value)
        *value++ = '\0';
    value = trimmed(value);
    // Whole long names only: the letters, and the abbreviations getopt_long accepts on the command
    // line, do not match here.
    int k = 0;
    while (k < option_count && strcmp(options[k].name, name) != 0)
        k++;
    // Options that end the program, and --no-config, have no meaning in the file, so they are
    // refused as if unknown.
    if (k == option_count || options[k].after == ends || options[k].take == take_no_config)
        return settings_fault(path, number, "no such setting: ", name);
    // These two checks come before the command line's precedence, so a line that is passed over
    // must still have the right form; its value, though, is not judged.
    if (options[k].has_value == no_argument && *value)
        return settings_fault(path, number, "a setting without a value, not followed by ", value);
    if (options[k].has_value == required_argument && !*value)
        return settings_fault(path, number, "a value must follow ", name);
    // The command line wins: over the option itself, and a station file
    // named there over a locator.
    if (given[k] || (options[k].take == take_locator && station_arg))
        return -1;
    // The value lies in read_settings's line buffer, which the next line overwrites, unlike
    // optarg, which points into argv. A taker that keeps the text must copy it.
    if (!options[k].take(value)) {
        char shown[value_size], what[2 * value_size + 128];
        const char *why = reason_of(options[k].take);
        snprintf(what, sizeof what, "%s takes %s, not %s%s%s", options[k].name, options[k].takes,
                 printable(value, shown, sizeof shown), why ? ": " : "", why ? why : "");
        // The value is already in the message, so no text goes with it: passed as text, the whole
        // message would be cut to value_size.
        return settings_fault(path, number, what, nullptr);
    }
    return -1;
}

// Must follow parse_options, whose given, station_arg and no_settings decide which lines count, or
// whether the file is opened at all. Reading stops at the first bad line; the settings before it
// have been taken by then, but the status ends the program.
int read_settings(void)
{
    char path[path_size];
    if (no_settings || !settings_path(path, sizeof path))
        return -1;
    FILE *f = fopen(path, "r");
    if (!f) {
        // ENOTDIR, a plain file where the path needs a folder, counts as absence too. Any other
        // failure, such as a file without read permission, is reported, so that settings the user
        // wrote are not dropped in silence.
        if (errno == ENOENT || errno == ENOTDIR)
            return -1;   // no settings: the defaults
        char path_shown[path_size];
        fprintf(stderr, "birdwatch: cannot read %s: %s\n", printable(path, path_shown, sizeof path_shown),
                strerror(errno));
        return 1;
    }
    char line[settings_line_size];
    int number = 0, status = -1;
    while (status < 0 && fgets(line, sizeof line, f)) {
        number++;
        // fgets stores at most 1023 characters, the newline among them. No newline with more of
        // the file to come means the line was cut, and its remainder would be read as a setting of
        // its own. A last line merely lacking its newline has met the end of the file and is
        // taken.
        if (!strchr(line, '\n') && !feof(f))
            status = settings_fault(path, number, "a line longer than the longest setting", nullptr);
        else
            status = take_setting(path, number, line);
    }
    fclose(f);
    return status;
}

// Clears only what is kept here; the values already handed to other modules stay as they are.
void options_reset(void)
{
    station_arg = nullptr;
    station_count = 0;
    no_settings = 0;
    for (bool &g : given)
        g = false;
}
