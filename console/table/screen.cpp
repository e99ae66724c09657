#include "console/table/screen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/control.h"
#include "model/constants.h"
#include "observer/doppler.h"
#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/locator.h"
#include "observer/passes.h"
#include "console/table/events.h"
#include "console/inputs/catalogue.h"
#include "console/terminal/conio.h"
#include "console/inputs/notice.h"
#include "console/inputs/report.h"

constexpr int parts_size = 80;
constexpr int black = 0;
constexpr int light_grey = 15;   // as a background: the low three bits, 7
constexpr int white = 15;

constexpr int table_cols = 80;        // the table's last column
constexpr int line_size = table_cols + 1;
constexpr int number_size = 16;       // a number of the table and its end
constexpr int name_cols = 40;         // row 1: the station's name, centred over columns 1 to 40
constexpr int name_centre = 20;
constexpr int coordinates_left = 42;  // row 1: the station's coordinates from here
constexpr int locator_left = table_cols - locator_shown + 1;   // row 1: its locator, to column 80
constexpr int notice_row = 3;         // what the program has to say while it tracks
constexpr int header_row = 4;
constexpr int right_left = 42;        // the first column of the values right of the table
constexpr int right_width = table_cols - right_left + 1;

static const char header[] = "Satellite   Azim. Elev.  Subsat. Point";

constexpr int report_top = 18;                              // rows of the start-up report
constexpr int report_rows = screen_rows - report_top + 1;

// What is on the screen of what can change while tracking, so that each is
// drawn again only when it changes.
static int drawn;                  // layout has drawn the screen
static int drawn_cols, drawn_rows; // the terminal's size it was drawn for
static unsigned drawn_notice;      // notice_version() of row 3
static unsigned drawn_station;     // station_version() of row 1

// True when a number as printed is zero, whatever its sign.
static bool shows_zero(const char *text)
{
    return text[strspn(text, " -+0.")] == '\0';
}

// The text of printf's "%*.*f" for `v`, written without printf, which is a
// good part of a frame's work: the exact value of v rounded to `decimals`
// (at most 6) places, half to even, as printf rounds it.  Returns the
// length, or -1 for a value that is not finite or whose scaled value is
// too large to be whole in a double (4e15 and more: wider than any field).
static int put_fixed(char *out, int width, int decimals, double v)
{
    static const double scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    static_assert(sizeof scale / sizeof scale[0] == 7, "decimals 0 to 6");
    const double a = fabs(v);
    if (!std::isfinite(v) || decimals < 0 || decimals > 6 || a * scale[decimals] >= 4e15)
        return -1;
    // The nearest whole number of the scaled value, decided on the exact
    // product (fma rounds once, so its sign is that of the exact difference).
    const double p = scale[decimals];
    double whole = floor(a * p);
    if (std::fma(a, p, -whole) < 0)
        whole -= 1;
    else if (std::fma(a, p, -(whole + 1)) >= 0)
        whole += 1;
    const double half = std::fma(a, p, -(whole + 0.5));
    long long n = (long long)whole + (half > 0 || (half == 0 && ((long long)whole & 1)));
    char digits[24];
    int d = 0;
    do {
        digits[d++] = (char)('0' + n % 10);
        n /= 10;
    } while (n > 0 || d <= decimals);
    const int length = d + (decimals > 0) + std::signbit(v);
    int at = 0;
    for (; at < width - length; at++)
        out[at] = ' ';
    if (std::signbit(v))
        out[at++] = '-';
    while (d > 0) {
        if (d == decimals)
            out[at++] = '.';
        out[at++] = digits[--d];
    }
    out[at] = '\0';
    return at;
}

// `v` with `decimals` decimals, right-aligned in `width` characters, into
// `out`; stars across the width when it does not fit or is not a number.
// A value that rounds to zero shows without a sign.
static void fixed(char *out, int width, int decimals, double v)
{
    char text[line_size];
    int n = put_fixed(text, width, decimals, v);
    if (n < 0 || n > width) {
        memset(out, '*', (size_t)width);
        out[width] = '\0';
        return;
    }
    if (std::signbit(v) && shows_zero(text))
        put_fixed(text, width, decimals, 0.0);
    memcpy(out, text, (size_t)n + 1);
}

// A number of a row as "%*.*f" writes it, into `out` (number_size bytes);
// its length.
static int row_number(char *out, int width, int decimals, double v)
{
    int n = put_fixed(out, width, decimals, v);
    if (n < 0 || n >= number_size)
        n = snprintf(out, number_size, "%*.*f", width, decimals, v);
    return n < number_size ? n : number_size - 1;
}

// Two digits of a clock field.
static char *two_digits(char *at, int v)
{
    at[0] = (char)('0' + v / 10 % 10);
    at[1] = (char)('0' + v % 10);
    return at + 2;
}

// What a field right of the table shows for satellite i at `now` (seconds
// since 1970): at most `width` characters into `out`, "" for blanks.
typedef void field_text(int i, time_t now, char *out, int width);

static void range_text(int, time_t, char *out, int width)
{
    fixed(out, width, 0, range);   // km
}

static void rate_text(int, time_t, char *out, int width)
{
    fixed(out, width, 2, rrate);   // km/s
}

// The frequency as received, MHz.
static void mhz_text(int i, time_t, char *out, int width)
{
    if (freq[i] != 0)
        fixed(out, width, 4, downlink_received(freq[i], rrate));
    else
        out[0] = '\0';
}

// The next rise (above the horizon: set) and its UTC time, blank until it
// has been searched.
static void event_text(int i, time_t now, char *out, int width)
{
    int found;
    time_t at;
    out[0] = '\0';
    if (!known_event(i, now, &found, &at))
        return;
    const char *kind = horizon_clear(az, el) ? "LOS" : "AOS";
    if (!found) {
        snprintf(out, (size_t)width + 1, "%s --:--:--", kind);
        return;
    }
    struct tm zulu = {};
    gmtime_r(&at, &zulu);
    char text[] = "AOS 00:00:00";
    memcpy(text, kind, 3);
    two_digits(two_digits(two_digits(text + 4, zulu.tm_hour) + 1, zulu.tm_min) + 1, zulu.tm_sec);
    const size_t n = strlen(text) < (size_t)width ? strlen(text) : (size_t)width;
    memcpy(out, text, n);
    out[n] = '\0';
}

// The fields of columns 42 to 80.  Each keeps its first column blank, so
// that a value that does not fit (stars) never joins the field before it;
// a terminal too narrow for a whole field, with its header, shows none of it.
static const struct right_field {
    int left;           // first column, always blank
    int width;          // columns, that blank one included
    const char *head;   // header row text over the field, `width` wide
    field_text *text;
} right_fields[] = {
    {42, 7, "  Range", range_text},
    {49, 7, " R.rate", rate_text},
    {56, 11, "        MHz", mhz_text},
    {67, 13, " Next     UTC", event_text},
};

// The columns the terminal shows (at most the table's).
static int shown_cols(void)
{
    int cols, rows;
    console_size(&cols, &rows);
    return cols;
}

// Columns 42 to 80 into `line`: every field that `cols` columns show whole,
// for satellite i at `now`, or its header word when i < 0; blanks elsewhere.
static void right_part(char *line, int cols, int i, time_t now)
{
    memset(line, ' ', right_width);
    line[right_width] = '\0';
    for (const auto &f : right_fields) {
        if (f.left + f.width - 1 > cols)
            continue;
        char *at = line + (f.left - right_left);
        if (i < 0) {
            memcpy(at, f.head, (size_t)f.width);
            continue;
        }
        char value[line_size];
        f.text(i, now, value, f.width - 1);
        size_t n = strlen(value);
        memcpy(at + f.width - n, value, n);
    }
}

// The start-up report under the table, in the colours the terminal had at
// start: the last loading line and the lines that stay, in the rows from 18
// to the terminal's last; when they do not fit, the loading line goes
// first, then the last row says how many more there are.
static void show_report(int rows_shown)
{
    const char *rows[report_rows];
    char more[report_width + 1];
    int fit = rows_shown - report_top + 1, lines = report_count(), n = 0;
    if (fit > report_rows)
        fit = report_rows;

    normvideo();
    window(1, report_top, table_cols, screen_rows);
    clrscr();
    if (fit <= 0)
        return;
    if (lines + 1 <= fit && report_loading()[0])
        rows[n++] = report_loading();
    for (int k = 0; k < lines && n < fit; k++)
        rows[n++] = report_row(k);
    if (lines > fit) {
        snprintf(more, sizeof more, " ... and %d more start-up messages, left on the screen at the end",
                 lines - (fit - 1));
        rows[fit - 1] = more;
    }
    for (int k = 0; k < n; k++) {
        window(1, report_top + k, table_cols, report_top + k);
        cprintf("%.*s", table_cols, rows[k]);
    }
}

// The station's name, centred over columns 1 to 40, cut at column 40;
// counted in characters as the terminal shows them.
static void show_name(const char *station)
{
    char shown[line_size];
    int n = (int)strlen(printable(station, shown, sizeof shown));
    int left = n < name_cols ? name_centre - n / 2 : 1;
    window(left, 1, name_cols, 1);
    cprintf("%.*s", name_cols, shown);
}

// Row 1, columns 42 to 74: the station in use, latitude with N or S,
// longitude from -180 to 180 with E or W, height in km (the locator follows
// in 75 to 80).  Each keeps its first column blank; a terminal too narrow
// for one of them, with its letter or unit, shows none of it.
static const int coordinate_ends[] = {51, 63, 74};   // the last columns of latitude, longitude, height

static void show_coordinates(double lat, double lon, double h)
{
    double east = fmod(lon, 360);   // degrees
    if (east > 180)
        east -= 360;
    else if (east < -180)
        east += 360;
    char tlat[number_size], tlon[number_size], th[number_size], line[line_size];
    fixed(tlat, 8, 4, fabs(lat));
    fixed(tlon, 9, 4, fabs(east));
    fixed(th, 7, 3, h);
    char ns = lat < 0 && !shows_zero(tlat) ? 'S' : 'N';
    char ew = east < 0 && !shows_zero(tlon) ? 'W' : 'E';
    snprintf(line, sizeof line, "%s %c %s %c %s km", tlat, ns, tlon, ew, th);
    int shown = 0, cols = shown_cols();
    for (int end : coordinate_ends)
        if (end <= cols)
            shown = end - coordinates_left + 1;
    line[shown] = '\0';
    normvideo();
    window(coordinates_left, 1, table_cols, 1);
    cprintf("%-*.*s", right_width, right_width, line);
}

// Row 1, columns 75 to 80: the station's 6-character locator, shown whole
// or not at all.
static void show_locator(double lat, double lon)
{
    char text[locator_shown + 1];
    locator_of(lat, lon, text);
    if (shown_cols() < table_cols)
        return;
    normvideo();
    window(locator_left, 1, table_cols, 1);
    cprintf("%s", text);
}

// Row 3: the run-time message that stands first, cut at column 80.
static void show_notice(void)
{
    char shown[notice_size];
    printable(notice_shown(), shown, sizeof shown);
    normvideo();
    window(1, notice_row, table_cols, notice_row);
    cprintf("%-*.*s", table_cols, table_cols, shown);
}

void show_changes(void)
{
    int cols, rows;
    console_size(&cols, &rows);
    const int resized = cols != drawn_cols;   // row 1's coordinates and locator may now fit, or no longer
    if (!drawn || resized) {
        char line[line_size];
        right_part(line, cols, -1, 0);
        normvideo();
        window(right_left, header_row, table_cols, header_row);
        cprintf("%s", line);
        drawn_cols = cols;
    }
    if (!drawn || rows != drawn_rows) {
        show_report(rows);
        drawn_rows = rows;
    }
    if (!drawn || notice_version() != drawn_notice) {
        show_notice();
        drawn_notice = notice_version();
    }
    if (!drawn || resized || station_version() != drawn_station) {
        double lat, lon, h;
        station_values(&lat, &lon, &h);
        show_coordinates(lat, lon, h);
        show_locator(lat, lon);
        drawn_station = station_version();
    }
    drawn = 1;
}

void layout(const char *station)
{
    _setcursortype(0);
    atexit(exit_function2);
    window(1, 1, 40, 16);
    clrscr();
    show_name(station);
    window(1, header_row, 40, header_row + 1);
    cprintf("%s", header);
    drawn = 0;
    show_changes();
}

void show_clock(void)
{
    window(20 - (int)(strlen(date) / 2), 2, 40, 3);
    textbackground(black);
    textcolor(white);
    cputs(date);
}

// Columns 42 to 80 of a row: range, range rate, the frequency as received,
// and the next rise (above the horizon: set) with its UTC time.
static void show_row_right(int i, int k, time_t now)
{
    char line[line_size];
    right_part(line, shown_cols(), i, now);
    window(right_left, k + first_row, table_cols, k + first_row);
    cputs(line);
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

    if (horizon_clear(az, el)) {
        textcolor(black);
        textbackground(light_grey);
    } else {
        textcolor(white);
        textbackground(black);
    }
    window(1, k + first_row, 12, k + first_row + 1);
    cputs(bird[i].name);

    // " %5.1f %5.1f   %4.1f" of azimuth, elevation and latitude; the
    // latitude's "N," or "S," overwrites its last two characters (from
    // column 17 of the 19 or more), so it shows as whole degrees; then
    // " %5.1f" of the longitude, whose E or W stands at column 25.
    int n = 0;
    parts[n++] = ' ';
    n += row_number(parts + n, 5, 1, az);
    parts[n++] = ' ';
    n += row_number(parts + n, 5, 1, el);
    memcpy(parts + n, "   ", 3);
    row_number(parts + n + 3, 4, 1, fabs(satlat));
    memcpy(parts + 17, satlat < 0 ? "S," : "N,", 2);
    parts[19] = ' ';
    row_number(parts + 20, 5, 1, fabs(satlon));
    memcpy(parts + 25, satlon < 0 ? "W    " : "E    ", 6);
    window(12, k + first_row, 43, k + first_row + 1);
    cputs(parts);
    show_row_right(i, k, now);
}

constexpr int status_row = 17;
static char status_shown[screen_cols + 1];   // row 17 as last drawn

void show_status(void)
{
    const char *text = control_status();
    if (strncmp(text, status_shown, screen_cols) == 0)
        return;
    snprintf(status_shown, sizeof status_shown, "%s", text);
    textcolor(white);
    textbackground(black);
    window(1, status_row, screen_cols, status_row);
    cprintf("%-*.*s", screen_cols, screen_cols, status_shown);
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

void keep_page_full(int *offset, int count)
{
    if (*offset + page_rows - 1 >= count)
        *offset = count - page_rows;
    if (*offset < 0)
        *offset = 0;
}

int handle_key(int keycode, int *offset, int count)
{
    if (control_key(keycode))
        return 0;
    int end = 1;
    for (const auto &s : scroll_keys)
        if (keycode == s.code) {
            *offset += s.move;
            end = 0;
        }
    keep_page_full(offset, count);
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

void screen_reset(void)
{
    drawn = 0;
    drawn_cols = drawn_rows = 0;
    drawn_notice = 0;
    drawn_station = 0;
    status_shown[0] = 0;
}
