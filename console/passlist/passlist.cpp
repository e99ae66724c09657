#include "console/passlist/passlist.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "control/pointing.h"   // number_of: the options' one number reader
#include "observer/clock.h"
#include "observer/passes.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/records.h"
#include "console/inputs/report.h"
#include "console/inputs/station.h"

int list_passes;
static int list_hours = default_list_hours;
static double min_elevation;   // degrees
static int start_given;
static int list_format = format_text;
static time_t start_time;

constexpr int line_size = 160;

static const char header[] = "Satellite   Date       Rise     Azim. Max. At       Azim. Set      Azim. Len.  V";

int take_passes(const char *)
{
    list_passes = 1;
    return 1;
}

int take_hours(const char *value)
{
    double n;
    if (!number_of(value, &n) || n < 1 || n > most_list_hours || n != floor(n))
        return 0;
    list_hours = (int)n;
    return 1;
}

int take_min_elevation(const char *value)
{
    double deg;
    if (!number_of(value, &deg) || deg < 0 || deg > 90)
        return 0;
    min_elevation = deg;
    return 1;
}

int take_start(const char *value)
{
    if (!utc_read(value, &start_time))
        return 0;
    start_given = 1;
    return 1;
}

int take_format(const char *value)
{
    static const char *const formats[list_formats] = {"text", "csv", "json"};
    for (int f = 0; f < list_formats; f++)
        if (strcmp(value, formats[f]) == 0) {
            list_format = f;
            return 1;
        }
    return 0;
}

time_t list_start(time_t now)
{
    return start_given ? start_time : now;
}

// The line is written by hand, not by printf: the list prints thousands of
// lines a second, and printf's formatting of times and numbers cost as
// much as a tenth of the search behind them.

// `v` in `width` digits with leading zeros, at `p`; returns the end.
static char *put_digits(char *p, long v, int width)
{
    for (int k = width - 1; k >= 0; k--, v /= 10)
        p[k] = (char)('0' + v % 10);
    return p + width;
}

// `v` tenths as printf's "%*.1f" writes them, right-aligned in `width`.
static char *put_tenths(char *p, long v, int width)
{
    char text[24];
    int n = 0;
    const int negative = v < 0;
    if (negative)
        v = -v;
    text[n++] = (char)('0' + v % 10);
    text[n++] = '.';
    v /= 10;
    do {
        text[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (negative)
        text[n++] = '-';
    for (int k = n; k < width; k++)
        *p++ = ' ';
    while (n > 0)
        *p++ = text[--n];
    return p;
}

// An azimuth in tenths of a degree, 0.0 to 359.9.
static char *put_azimuth(char *p, double degrees)
{
    long tenths = lround(degrees * 10);
    return put_tenths(p, tenths >= 3600 ? tenths - 3600 : tenths, 5);
}

// The time of day of `t`, HH:MM:SS.
static char *put_clock(char *p, time_t t)
{
    const long s = (long)(t % 86400 + 86400) % 86400;
    p = put_digits(p, s / 3600, 2);
    *p++ = ':';
    p = put_digits(p, s / 60 % 60, 2);
    *p++ = ':';
    return put_digits(p, s % 60, 2);
}

void pass_line(char *line, int size, const char *name, const pass_times *pass, char seen)
{
    char text[line_size], shown[name_length + 1], *p = text;
    printable(name, shown, sizeof shown);
    int n = (int)strlen(shown);
    memcpy(p, shown, (size_t)n);
    p += n;
    for (; n < name_length + 1; n++)
        *p++ = ' ';
    struct tm rise = {};
    gmtime_r(&pass->rise, &rise);
    p = put_digits(p, rise.tm_year + 1900, 4);
    *p++ = '-';
    p = put_digits(p, rise.tm_mon + 1, 2);
    *p++ = '-';
    p = put_digits(p, rise.tm_mday, 2);
    *p++ = ' ';
    p = put_clock(p, pass->rise);
    *p++ = ' ';
    p = put_azimuth(p, pass->rise_az);
    *p++ = ' ';
    p = put_tenths(p, lround(pass->high_el * 10), 4);
    *p++ = ' ';
    p = put_clock(p, pass->high);
    *p++ = ' ';
    p = put_azimuth(p, pass->high_az);
    *p++ = ' ';
    p = put_clock(p, pass->set);
    *p++ = ' ';
    if (pass->lost) {
        // No azimuth where the model stopped: dashes in its five columns,
        // so that the fields are counted as on every other line.
        memcpy(p, "-----", 5);
        p += 5;
    } else {
        p = put_azimuth(p, pass->set_az);
    }
    *p++ = ' ';
    // The length: MM:SS, or H:MM:SS from an hour, up to 240 hours; padded
    // to five.
    const long s = (long)(pass->set - pass->rise);
    char *length = p;
    if (s >= 3600) {
        const long hours = s / 3600;
        p = put_digits(p, hours, hours >= 100 ? 3 : hours >= 10 ? 2 : 1);
        *p++ = ':';
    }
    p = put_digits(p, s < 3600 ? s / 60 : s / 60 % 60, 2);
    *p++ = ':';
    p = put_digits(p, s % 60, 2);
    while (p - length < 5)
        *p++ = ' ';
    *p++ = ' ';
    *p++ = seen;
    *p = '\0';
    snprintf(line, (size_t)size, "%s", text);
}

time_t list_until(time_t from)
{
    return from + (time_t)list_hours * 3600;
}

const char *list_header(void)
{
    return header;
}

// The station column that leads each record of a list of several stations:
// its title in the text header, its key in CSV and JSON.
static const char station_title[] = "Station", station_key[] = "station";

// The text's station column: the longest name, and no narrower than its
// title.
static int station_column(int station_width)
{
    const int title = (int)sizeof station_title - 1;
    return station_width > title ? station_width : title;
}

void list_open(FILE *out, const list_layout *layout, int station_width)
{
    if (list_format == format_text) {
        if (station_width > 0)
            fprintf(out, "%-*s ", station_column(station_width), station_title);
        fprintf(out, "%s\n", layout->header);
    } else if (list_format == format_csv) {
        if (station_width > 0)
            fprintf(out, "%s,", station_key);
        for (int c = 0; c < layout->columns; c++)
            fprintf(out, "%s%s", layout->names[c], c + 1 < layout->columns ? "," : "\n");
    } else {
        fputs("[", out);
    }
}

void list_record(FILE *out, const list_layout *layout, int station_width, const char *station_name, const char *line,
                 const char *const *value, int first)
{
    char quoted[6 * station_size + 3];
    if (list_format == format_text) {
        if (station_width > 0)
            fprintf(out, "%-*s ", station_column(station_width), station_name);
        fprintf(out, "%s\n", line);
        return;
    }
    if (list_format == format_csv) {
        if (station_width > 0)
            fprintf(out, "%s,", csv_field(station_name, quoted, sizeof quoted));
        for (int c = 0; c < layout->columns; c++)
            fprintf(out, "%s%s", c ? "," : "", csv_field(value[c], quoted, sizeof quoted));
        fputs("\n", out);
        return;
    }
    fputs(first ? "\n  {" : ",\n  {", out);
    if (station_width > 0)
        fprintf(out, "\"%s\": %s, ", station_key, json_string(station_name, quoted, sizeof quoted));
    for (int c = 0; c < layout->columns; c++)
        fprintf(out, "%s\"%s\": %s", c ? ", " : "", layout->names[c],
                layout->text[c] ? json_string(value[c], quoted, sizeof quoted) : value[c]);
    fputs("}", out);
}

void list_close(FILE *out, long printed)
{
    if (list_format == format_json)
        fputs(printed ? "\n]\n" : "]\n", out);
    fflush(out);
}

// The columns of a pass's record, as the CSV header names them and JSON's
// keys; those whose values are texts, which JSON quotes.
static const char *const columns[] = {"satellite", "number", "rise", "rise_azimuth", "max_time", "max_elevation",
                                      "max_azimuth", "set", "set_azimuth", "duration_s", "visibility"};
constexpr int column_count = sizeof columns / sizeof columns[0];
static const signed char text_column[column_count] = {1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1};
const list_layout pass_list_layout = {header, columns, text_column, column_count};

const char *tenths_text(double v, int azimuth, char *text, int size)
{
    long tenths = lround(v * 10);
    if (azimuth && tenths >= 3600)
        tenths -= 3600;
    snprintf(text, (size_t)size, "%.1f", (double)tenths / 10);
    return text;
}

const char *number_text(int i, char *text, int size)
{
    snprintf(text, (size_t)size, "%d", (int)list_bird[catalogue_entry(i)].id);
    return text;
}

void pass_record(FILE *out, int station_width, const char *station_name, int i, const pass_times *pass, char seen,
                 int first)
{
    char line[line_size] = "", name[name_length + 1], number[16], times[3][utc_text_size], tenths[4][16],
        length[24], visible[2] = {seen, '\0'};
    if (list_format == format_text) {
        pass_line(line, sizeof line, bird[i].name, pass, seen);
        list_record(out, &pass_list_layout, station_width, station_name, line, nullptr, first);
        return;
    }
    plain_name(bird[i].name, name, sizeof name);
    snprintf(length, sizeof length, "%ld", (long)(pass->set - pass->rise));
    const char *value[column_count] = {
        name, number_text(i, number, sizeof number), utc_text(pass->rise, times[0]),
        tenths_text(pass->rise_az, 1, tenths[0], 16), utc_text(pass->high, times[1]),
        tenths_text(pass->high_el, 0, tenths[1], 16), tenths_text(pass->high_az, 1, tenths[2], 16),
        utc_text(pass->set, times[2]),
        // No set azimuth where the model stopped: an empty field, JSON's null.
        pass->lost ? (list_format == format_csv ? "" : "null") : tenths_text(pass->set_az, 1, tenths[3], 16),
        length, visible};
    list_record(out, &pass_list_layout, station_width, station_name, line, value, first);
}

int pass_after(int i, time_t until, pass_times *pass)
{
    while (find_pass_after(i, until, pass))
        if (pass->high_el >= min_elevation)
            return 1;
    return 0;
}

int next_pass(int i, time_t from, time_t until, pass_times *pass)
{
    if (!find_pass(i, from, until, pass))
        return 0;
    return pass->high_el >= min_elevation || pass_after(i, until, pass);
}

// Satellite i's name as the messages give it: printable, without the
// table's padding.
static const char *bare_name(int i)
{
    static char shown[name_length + 1];
    printable(bird[i].name, shown, sizeof shown);
    for (size_t n = strlen(shown); n > 0 && shown[n - 1] == ' '; n--)
        shown[n - 1] = '\0';
    return shown;
}

int first_pass(int i, time_t from, time_t until, pass_times *pass)
{
    if (next_pass(i, from, until, pass))
        return 1;
    // No pass because the model gives no position (a set that failed,
    // decayed): said, as the table's row says it, lest the list be taken
    // for one of a satellite that never rises.
    double look_az, look_el;
    if (!look_at(i, (double)from, &look_az, &look_el))
        fprintf(stderr, "birdwatch: %s: the orbit model gives no position at the start of the list: "
                "none of its passes is listed\n", bare_name(i));
    return 0;
}

void list_pass(FILE *out, int station_width, const char *station_name, int i, const pass_times *pass, long printed)
{
    pass_record(out, station_width, station_name, i, pass, pass_seen(i, pass), printed == 0);
    if (pass->lost) {
        // The model stopped within the pass (a set that decays): said,
        // lest its end be taken for a set.
        char when[24];
        struct tm t = {};
        gmtime_r(&pass->set, &t);
        strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &t);
        fprintf(stderr, "birdwatch: %s: the orbit model gives no position at %s: its pass is listed up to "
                "there, with no set azimuth\n", bare_name(i), when);
    }
}

// The satellites whose next pass is pending, kept as a binary heap on the
// rise (the lower index first at one rise, as the list orders them):
// sized for the list at each printing.
static std::vector<int> heap;
static int heap_n;

static int before(const pass_times *next, int a, int b)
{
    return next[a].rise < next[b].rise || (next[a].rise == next[b].rise && a < b);
}

// Entry k of the heap moved down to its place.
static void sift(const pass_times *next, int k)
{
    for (;;) {
        int least = k;
        for (int c = 2 * k + 1; c <= 2 * k + 2 && c < heap_n; c++)
            if (before(next, heap[c], heap[least]))
                least = c;
        if (least == k)
            return;
        const int kept = heap[k];
        heap[k] = heap[least];
        heap[least] = kept;
        k = least;
    }
}

long print_passes(FILE *out, time_t from)
{
    // The next pass of each satellite; the earliest is printed and its
    // satellite's next one taken, so that the list comes in order of rise
    // without holding more than a pass a satellite.
    std::vector<pass_times> next((size_t)birds);
    heap.assign((size_t)birds, 0);
    const time_t until = list_until(from);
    list_open(out, &pass_list_layout, 0);
    heap_n = 0;
    for (int i = 0; i < birds; i++)
        if (first_pass(i, from, until, &next[i]))
            heap[heap_n++] = i;
    for (int k = heap_n / 2 - 1; k >= 0; k--)
        sift(next.data(), k);
    long printed = 0;
    while (heap_n > 0) {
        const int first = heap[0];
        list_pass(out, 0, nullptr, first, &next[first], printed);
        printed++;
        if (!pass_after(first, until, &next[first]))
            heap[0] = heap[--heap_n];
        sift(next.data(), 0);
    }
    list_close(out, printed);
    return printed;
}

void passlist_reset(void)
{
    list_passes = 0;
    list_hours = default_list_hours;
    min_elevation = 0;
    start_given = 0;
    start_time = 0;
    list_format = format_text;
    heap_n = 0;
}
