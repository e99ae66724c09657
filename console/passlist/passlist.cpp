#include "console/passlist/passlist.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "observer/passes.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"

int list_passes;
static int list_hours = default_list_hours;
static double min_elevation;   // degrees
static int start_given;
static time_t start_time;

constexpr int line_size = 160;
constexpr int first_year = 1970, last_year = 2099;   // of the day count and sidereal time

static const char header[] = "Satellite   Date       Rise     Azim. Max. At       Azim. Set      Azim. Len.  V";

int take_passes(const char *)
{
    list_passes = 1;
    return 1;
}

int take_hours(const char *value)
{
    // Digits only: no sign, no blank, no fraction.
    int n = 0;
    for (const char *c = value; *c; c++) {
        if (*c < '0' || *c > '9' || n > most_list_hours)
            return 0;
        n = n * 10 + (*c - '0');
    }
    if (!*value || n < 1 || n > most_list_hours)
        return 0;
    list_hours = n;
    return 1;
}

int take_min_elevation(const char *value)
{
    char *end;
    errno = 0;
    double deg = strtod(value, &end);
    if (end == value || *end || errno || !std::isfinite(deg) || deg < 0 || deg > 90)
        return 0;
    min_elevation = deg;
    return 1;
}

int take_start(const char *value)
{
    // YYYY-MM-DD HH:MM:SS: the place of every digit and separator.
    static const char form[] = "dddd-dd-dd dd:dd:dd";
    if (strlen(value) != sizeof form - 1)
        return 0;
    for (int k = 0; form[k]; k++) {
        char c = value[k];
        int fits = form[k] == 'd' ? c >= '0' && c <= '9' : form[k] == ' ' ? c == ' ' || c == 'T' : c == form[k];
        if (!fits)
            return 0;
    }
    struct tm t = {};
    t.tm_year = atoi(value) - 1900;
    t.tm_mon = atoi(value + 5) - 1;
    t.tm_mday = atoi(value + 8);
    t.tm_hour = atoi(value + 11);
    t.tm_min = atoi(value + 14);
    t.tm_sec = atoi(value + 17);
    const struct tm asked = t;
    time_t at = timegm(&t);
    // timegm carries a day 31 of April into May: such a date is none.
    if (asked.tm_year + 1900 < first_year || asked.tm_year + 1900 > last_year || t.tm_year != asked.tm_year ||
        t.tm_mon != asked.tm_mon || t.tm_mday != asked.tm_mday || t.tm_hour != asked.tm_hour ||
        t.tm_min != asked.tm_min || t.tm_sec != asked.tm_sec)
        return 0;
    start_time = at;
    start_given = 1;
    return 1;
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
    p = put_azimuth(p, pass->set_az);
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

// The next pass of satellite i from `from` whose highest elevation reaches
// the least asked for.
int next_pass(int i, time_t from, time_t until, pass_times *pass)
{
    while (find_pass(i, from, until, pass)) {
        if (pass->high_el >= min_elevation)
            return 1;
        from = pass->set;
    }
    return 0;
}

long print_passes(FILE *out, time_t from)
{
    // The next pass of each satellite; the earliest is printed and its
    // satellite's next one taken, so that the list comes in order of rise
    // without holding more than a pass a satellite.
    static pass_times next[max_birds];
    static signed char pending[max_birds];
    const time_t until = from + (time_t)list_hours * 3600;
    fprintf(out, "%s\n", header);
    for (int i = 0; i < birds; i++) {
        pending[i] = (signed char)next_pass(i, from, until, &next[i]);
        // No pass because the model gives no position (a set that failed,
        // decayed): said, as the table's row says it, lest the list be
        // taken for one of a satellite that never rises.
        double look_az, look_el;
        if (!pending[i] && !look_at(i, (double)from, &look_az, &look_el)) {
            char shown[name_length + 1];
            printable(bird[i].name, shown, sizeof shown);
            for (size_t n = strlen(shown); n > 0 && shown[n - 1] == ' '; n--)
                shown[n - 1] = '\0';   // the name without the table's padding
            fprintf(stderr, "birdwatch: %s: the orbit model gives no position at the start of the list: "
                    "none of its passes is listed\n", shown);
        }
    }
    long printed = 0;
    for (;;) {
        int first = -1;
        for (int i = 0; i < birds; i++)
            if (pending[i] && (first < 0 || next[i].rise < next[first].rise))
                first = i;
        if (first < 0)
            break;
        char line[line_size];
        pass_line(line, sizeof line, bird[first].name, &next[first], pass_seen(first, &next[first]));
        fprintf(out, "%s\n", line);
        printed++;
        pending[first] = (signed char)next_pass(first, next[first].set, until, &next[first]);
    }
    fflush(out);
    return printed;
}

void passlist_reset(void)
{
    list_passes = 0;
    list_hours = default_list_hours;
    min_elevation = 0;
    start_given = 0;
    start_time = 0;
}
