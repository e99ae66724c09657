/*
 * Holds a table of frequency offsets in memory and mirrors it in a text file. offsets_open comes
 * first, as it sets the folder and fills the table; offsets_of then reads from memory alone, and
 * offsets_keep changes an entry and has write_all write the whole table out. The table, its count,
 * the folder and the error text are static, so there is one set for the program.
 */
#include "control/offsets.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "control/control.h"   // label_size

constexpr int most_offsets = 256;   // transponders whose offsets are kept
constexpr int satellite_size = 32;
constexpr int folder_room = 4096;
constexpr int why_size = folder_room + 64;
constexpr double largest_hz = 1e9;  // an offset in the file beyond this is no calibration

struct kept_offset {
    char satellite[satellite_size];
    char label[label_size];
    double down, up;   // Hz
};

// Empty until offsets_open; write_all then refuses to write.
static char folder[folder_room];
static kept_offset table[most_offsets];
static int count;
static char why[why_size];

// Both names must match exactly; -1 when no entry has them.
static int find(const char *satellite, const char *label)
{
    for (int k = 0; k < count; k++)
        if (strcmp(table[k].satellite, satellite) == 0 && strcmp(table[k].label, label) == 0)
            return k;
    return -1;
}

void offsets_open(const char *state)
{
    snprintf(folder, sizeof folder, "%s", state);
    count = 0;
    char path[folder_room + 16];
    snprintf(path, sizeof path, "%s/offsets.dat", folder);
    FILE *f = fopen(path, "r");
    // No file yet: the table stays empty, but the folder is remembered for the first write.
    if (!f)
        return;
    // The widths 31 and 15 in the sscanf below each leave a byte for the ending zero, so they must
    // change with satellite_size and label_size.
    char line[160], satellite[satellite_size], label[label_size];
    double down, up;
    // A line that is not one of ours is passed over: it goes at the next write.
    while (count < most_offsets && fgets(line, sizeof line, f))
        if (sscanf(line, "%31s %15s %lf %lf", satellite, label, &down, &up) == 4 && satellite[0] != '#' &&
            std::isfinite(down) && std::isfinite(up) && fabs(down) < largest_hz && fabs(up) < largest_hz &&
            find(satellite, label) < 0) {
            // Of two lines for the same transponder the first is kept, as find already knows it
            // when the second comes. NaN and infinity, which %lf reads, have been turned away too.
            kept_offset &o = table[count++];
            snprintf(o.satellite, sizeof o.satellite, "%s", satellite);
            snprintf(o.label, sizeof o.label, "%s", label);
            o.down = down;
            o.up = up;
        }
    fclose(f);
}

void offsets_of(const char *satellite, const char *label, double *down, double *up)
{
    int k = find(satellite, label);
    *down = k >= 0 ? table[k].down : 0;
    *up = k >= 0 ? table[k].up : 0;
}

// The folder and those above it, as mkdir -p makes them.
static int make_folder(const char *path)
{
    char part[folder_room];
    snprintf(part, sizeof part, "%s", path);
    // Starts past the first byte, so the root itself is not made: "/a/b" makes "/a", then "/a/b".
    for (char *slash = strchr(part + 1, '/');; slash = strchr(slash + 1, '/')) {
        if (slash)
            *slash = '\0';
        if (mkdir(part, 0700) != 0 && errno != EEXIST)
            return 0;
        if (!slash)
            return 1;
        *slash = '/';
    }
}

static const char *write_all(void)
{
    char path[folder_room + 16], temporary[folder_room + 32];
    snprintf(path, sizeof path, "%s/offsets.dat", folder);
    // In the same folder, as rename cannot cross file systems, and with the process id, so that
    // two running programs do not write into one temporary file.
    snprintf(temporary, sizeof temporary, "%s/.offsets.dat.%d", folder, (int)getpid());
    // The empty folder is tested first because make_folder starts its search at the second byte.
    if (!folder[0] || !make_folder(folder)) {
        snprintf(why, sizeof why, "cannot make %s: %s", folder, strerror(errno));
        return why;
    }
    FILE *f = fopen(temporary, "w");
    if (!f) {
        snprintf(why, sizeof why, "cannot write in %s: %s", folder, strerror(errno));
        return why;
    }
    fputs("# birdwatch's radio offsets, Hz: satellite transponder downlink uplink\n", f);
    // Names are written bare and read back up to white space, so each must be one word. Offsets
    // are rounded to whole hertz: 1234.6 is written as 1235.
    for (int k = 0; k < count; k++)
        fprintf(f, "%s %s %.0f %.0f\n", table[k].satellite, table[k].label, table[k].down, table[k].up);
    // Whole on the disk before it takes the name: a crash leaves the old file.
    int ok = fflush(f) == 0 && fsync(fileno(f)) == 0;
    int error = errno;
    // fclose comes first in the test, so the file is closed even when the flush failed.
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(temporary, path) != 0) {
        error = ok ? errno : error;
        unlink(temporary);
        snprintf(why, sizeof why, "cannot write %s: %s", path, strerror(error));
        return why;
    }
    return "";
}

const char *offsets_keep(const char *satellite, const char *label, double down, double up)
{
    int k = find(satellite, label);
    if (k >= 0 && table[k].down == down && table[k].up == up)
        return "";
    if (k < 0) {
        // A full table turns away only new transponders; those it has can still change.
        if (count == most_offsets)
            return "too many offsets kept";
        k = count++;
        snprintf(table[k].satellite, sizeof table[k].satellite, "%s", satellite);
        snprintf(table[k].label, sizeof table[k].label, "%s", label);
    }
    table[k].down = down;
    table[k].up = up;
    return write_all();
}

// Clears memory only; the file on the disk stays as it is.
void offsets_reset(void)
{
    memset(folder, 0, sizeof folder);
    memset(table, 0, sizeof table);
    count = 0;
    memset(why, 0, sizeof why);
}
