#include "screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "../model/constants.h"
#include "../observer/passes.h"
#include "catalogue.h"
#include "conio.h"
#include "report.h"

constexpr int parts_size = 80;
constexpr int black = 0;
constexpr int light_grey = 15;   // as a background: the low three bits, 7
constexpr int white = 15;

static const char header[] = "Satellite   Azim. Elev.  Subsat. Point";
// Over columns 42 to 80: each word ends over the values it names.
static const char header_right[] = "  Range R.rate        MHz Next     UTC ";

constexpr double light_speed = 299792.458;   // km/s
constexpr double largest_mhz = 100000;       // from here the field shows stars

constexpr int report_top = 18;                              // rows of the start-up report
constexpr int report_rows = screen_rows - report_top + 1;

// The start-up report under the table, in the colours in force at start:
// the last loading line and the lines that stay; when they do not fit, the
// loading line goes first, then the last row says how many more there are.
static void show_report(void)
{
    const char *rows[report_rows];
    char more[report_width + 1];
    int lines = report_count(), n = 0;

    if (lines + 1 <= report_rows && report_loading()[0])
        rows[n++] = report_loading();
    for (int k = 0; k < lines && n < report_rows; k++)
        rows[n++] = report_row(k);
    if (lines > report_rows) {
        snprintf(more, sizeof more, " ... and %d more start-up messages, left on the screen at the end",
                 lines - (report_rows - 1));
        rows[report_rows - 1] = more;
    }
    for (int k = 0; k < n; k++) {
        window(1, report_top + k, screen_cols, report_top + k);
        cprintf("%.*s", screen_cols, rows[k]);
    }
}

void layout(const char *station)
{
    char parts[parts_size];
    int half = (int)(strlen(station) / 2);

    _setcursortype(0);
    atexit(exit_function2);
    window(1, 1, 40, 16);
    clrscr();
    // A name of 40 characters or more does not fit the window asked for, so
    // it is printed in the cleared area instead.
    window(20 - half, 1, 80, 2);
    cprintf("%s", station);
    snprintf(parts, sizeof parts, "%s", header);
    window(1, 4, 40, 5);
    cprintf("%s", parts);
    window(42, 4, screen_cols, 4);
    cprintf("%s", header_right);
    show_report();
}

void show_clock(void)
{
    window(20 - (int)(strlen(date) / 2), 2, 40, 3);
    textbackground(black);
    textcolor(white);
    cprintf("%s", date);
}

// Columns 42 to 80 of a row: range, range rate, the frequency as received,
// and the next rise (above the horizon: set) with its UTC time.
static void show_row_right(int i, int k, time_t now)
{
    char right[parts_size];
    char mhz[16] = "           ";
    char when[16] = "        ";
    int found;
    time_t at;

    if (freq[i] != 0) {
        double received = freq[i] * (1 - rrate / light_speed);   // MHz
        if (fabs(received) < largest_mhz)
            snprintf(mhz, sizeof mhz, "%11.4f", received);
        else
            snprintf(mhz, sizeof mhz, "***********");
    }
    const char *kind = el > 0 ? "LOS" : "AOS";
    if (known_event(i, now, &found, &at)) {
        struct tm zulu = {};
        gmtime_r(&at, &zulu);
        if (found)
            snprintf(when, sizeof when, "%02d:%02d:%02d", zulu.tm_hour, zulu.tm_min, zulu.tm_sec);
        else
            snprintf(when, sizeof when, "--:--:--");
    } else {
        kind = "   ";
    }
    snprintf(right, sizeof right, " %6.0f%7.2f%s %s %s ", range, rrate, mhz, kind, when);
    window(42, k + first_row, screen_cols, k + first_row);
    cprintf("%s", right);
}

// Why the model gives no position, by its error code (constants.h).
static const char *const orbit_reasons[error_codes] = {
    "",
    "no position: eccentricity out of range",
    "no position: mean motion not above 0",
    "no position: perturbed eccentricity out of range",
    "no position: semi-latus rectum below 0",
    "no position: sub-orbital at epoch",
    "no position: decayed, below the earth's surface",
    "no position: not a finite number",
    "no position: over a century from the epoch",
};

// The row of a satellite that the model could not place: its name and the
// reason, in the normal colours.
static void show_failed_row(int i, int k)
{
    textcolor(white);
    textbackground(black);
    window(1, k + first_row, 12, k + first_row + 1);
    cprintf("%s", bird[i].name);
    int code = orbit_error >= 1 && orbit_error < error_codes ? orbit_error : 0;
    window(12, k + first_row, screen_cols, k + first_row);
    cprintf(" %-68.68s", code ? orbit_reasons[code] : "no position");
}

void show_row(int i, int k, time_t now)
{
    if (orbit_error) {
        show_failed_row(i, k);
        return;
    }
    char parts[parts_size];

    if (el > 0) {
        textcolor(black);
        textbackground(light_grey);
    } else {
        textcolor(white);
        textbackground(black);
    }
    window(1, k + first_row, 12, k + first_row + 1);
    cprintf("%s", bird[i].name);

    // The latitude's "N," or "S," overwrites its last two characters, so it
    // shows as whole degrees.
    snprintf(parts, sizeof parts, " %5.1lf %5.1lf   %4.1lf", az, el, fabs(satlat));
    snprintf(parts + 17, sizeof parts - 17, "%s", satlat < 0 ? "S," : "N,");
    snprintf(parts + 19, sizeof parts - 19, " %5.1lf", fabs(satlon));
    snprintf(parts + 25, sizeof parts - 25, "%s", satlon < 0 ? "W    " : "E    ");
    window(12, k + first_row, 43, k + first_row + 1);
    cprintf("%s", parts);
    show_row_right(i, k, now);
}

void show_empty(int listed)
{
    window(1, first_row, screen_cols, first_row + 1);
    cprintf("%s", listed == 0 ? "No satellite to track: sat-id.dat lists none."
                              : "No satellite to track: every entry of sat-id.dat was left out.");
    window(1, first_row + 1, screen_cols, first_row + 2);
    cprintf("Press any key to end.");
}

int poll_keyboard(void)
{
    int keycode = kbhit();
    if (keycode != 0)
        keycode = getch();
    return keycode;
}

static const struct {
    int code;
    int move;   // change of the page's first index
} scroll_keys[] = {
    {81, -page_rows},   // page down: towards the start of the catalogue
    {80, -1},           // cursor down
    {73, page_rows},    // page up: towards the end
    {72, 1},            // cursor up
};

int handle_key(int keycode, int *offset, int birds)
{
    int end = 1;
    for (const auto &s : scroll_keys)
        if (keycode == s.code) {
            *offset += s.move;
            end = 0;
        }
    if (*offset + page_rows - 1 >= birds)
        *offset = birds - page_rows;
    if (*offset < 0)
        *offset = 0;
    return end;
}

void exit_function2(void)
{
    _setcursortype(2);
}

void exit_function1(void)
{
    window(1, 1, screen_cols, screen_rows);
    clrscr();
    console_close();
}
