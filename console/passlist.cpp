#include "passlist.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../observer/passes.h"
#include "catalogue.h"
#include "report.h"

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

// An azimuth to a tenth of a degree, 0.0 to 359.9.
static double tenths(double az)
{
    double a = round(az * 10) / 10;
    return a >= 360 ? a - 360 : a;
}

void pass_line(char *line, int size, const char *name, const pass_times *pass, char seen)
{
    struct tm rise = {}, high = {}, set = {};
    gmtime_r(&pass->rise, &rise);
    gmtime_r(&pass->high, &high);
    gmtime_r(&pass->set, &set);
    char shown[name_length + 1], rise_text[24], high_text[12], set_text[12], length[40];
    strftime(rise_text, sizeof rise_text, "%Y-%m-%d %H:%M:%S", &rise);
    strftime(high_text, sizeof high_text, "%H:%M:%S", &high);
    strftime(set_text, sizeof set_text, "%H:%M:%S", &set);
    const int s = (int)(pass->set - pass->rise);   // at most 240 hours
    if (s < 3600)
        snprintf(length, sizeof length, "%02d:%02d", s / 60, s % 60);
    else
        snprintf(length, sizeof length, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    snprintf(line, (size_t)size, "%-11s %s %5.1f %4.1f %s %5.1f %s %5.1f %-5s %c",
             printable(name, shown, sizeof shown), rise_text, tenths(pass->rise_az), pass->high_el, high_text,
             tenths(pass->high_az), set_text, tenths(pass->set_az), length, seen);
}

// The next pass of satellite i from `from` whose highest elevation reaches
// the least asked for.
static int next_pass(int i, time_t from, time_t until, pass_times *pass)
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
    for (int i = 0; i < birds; i++)
        pending[i] = (signed char)next_pass(i, from, until, &next[i]);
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
