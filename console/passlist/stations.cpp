#include "console/passlist/stations.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/clock.h"
#include "observer/passes.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/records.h"
#include "console/inputs/report.h"
#include "console/inputs/station.h"
#include "console/passlist/passlist.h"

int mutual_list;

static struct {
    char name[station_size];
    double lat, lon, h;   // degrees, degrees, km
} stations[most_list_stations];
static int station_n;

constexpr int line_size = 256;
// The best moment of a window: sampled at most best_samples times, then
// to the second about the best sample.
constexpr int best_samples = 600;

int take_mutual(const char *)
{
    mutual_list = 1;
    return 1;
}

int list_station_add(const char *name, double lat, double lon, double h)
{
    if (station_n == most_list_stations)
        return 0;
    printable(name, stations[station_n].name, sizeof stations[station_n].name);
    stations[station_n].lat = lat;
    stations[station_n].lon = lon;
    stations[station_n].h = h;
    station_n++;
    return 1;
}

int list_stations(void)
{
    return station_n;
}

// Station s becomes the one the searches look from: its position, and the
// horizon mask for the first alone.
static void use_station(int s)
{
    station_set(stations[s].lat, stations[s].lon, stations[s].h);
    horizon_aside(s != 0);
}

static int name_width(void)
{
    int width = 0;
    for (int s = 0; s < station_n; s++)
        width = fmax(width, (int)strlen(stations[s].name));
    return width;
}

long print_station_passes(FILE *out, time_t from)
{
    // The next pass of each satellite from each station; the earliest is
    // printed and the next one of its station and satellite taken.
    std::vector<pass_times> next[most_list_stations];
    std::vector<signed char> pending[most_list_stations];
    for (int s = 0; s < station_n; s++) {
        next[s].resize((size_t)birds);
        pending[s].resize((size_t)birds);
    }
    const time_t until = list_until(from);
    const int width = name_width();
    list_open(out, &pass_list_layout, width);
    for (int s = 0; s < station_n; s++) {
        use_station(s);
        // A satellite the model cannot place is said once, not a station.
        for (int i = 0; i < birds; i++)
            pending[s][i] = (signed char)(s == 0 ? first_pass : next_pass)(i, from, until, &next[s][i]);
    }
    long printed = 0;
    for (;;) {
        int fs = -1, fi = -1;
        for (int s = 0; s < station_n; s++)
            for (int i = 0; i < birds; i++)
                if (pending[s][i] && (fs < 0 || next[s][i].rise < next[fs][fi].rise))
                    fs = s, fi = i;
        if (fs < 0)
            break;
        use_station(fs);
        list_pass(out, width, stations[fs].name, fi, &next[fs][fi], printed);
        printed++;
        pending[fs][fi] = (signed char)pass_after(fi, until, &next[fs][fi]);
    }
    use_station(0);
    list_close(out, printed);
    return printed;
}

// A window in which satellite i is above every station's horizon.
struct window {
    time_t start, end;
    time_t best;
    double best_el;   // degrees: the lowest of the stations' elevations then
};

// The lowest of the stations' elevations of satellite i at `t` (degrees);
// -90 when the model gives no position.
static double lowest_el(int i, time_t t)
{
    double low = 90;
    for (int s = 0; s < station_n; s++) {
        double a, e;
        use_station(s);
        if (!look_at(i, (double)t, &a, &e))
            return -90;
        low = fmin(low, e);
    }
    return low;
}

// The best moment of the window: the lowest elevation sampled across it,
// then to the second about the best sample.
static void best_moment(int i, window *w)
{
    const time_t span = w->end - 1 - w->start;   // the window's last second up is end - 1
    const time_t step = span / best_samples > 1 ? span / best_samples : 1;
    w->best = w->start;
    w->best_el = -91;
    for (time_t t = w->start; t <= w->start + span; t += step) {
        const double e = lowest_el(i, t);
        if (e > w->best_el)
            w->best = t, w->best_el = e;
    }
    const time_t lo = w->best - step > w->start ? w->best - step : w->start;
    const time_t hi = w->best + step < w->start + span ? w->best + step : w->start + span;
    for (time_t t = lo; t <= hi && step > 1; t++) {
        const double e = lowest_el(i, t);
        if (e > w->best_el)
            w->best = t, w->best_el = e;
    }
}

// The first window of satellite i from `from` up to `until`: from each
// station the pass under way at t or the next; all are up from the latest
// rise to the earliest set when the one comes before the other; else no
// window comes before that earliest set, and the search goes on from it.
static int next_window(int i, time_t from, time_t until, window *w)
{
    time_t t = from;
    while (t < until) {
        time_t start = t, end = until;
        for (int s = 0; s < station_n; s++) {
            pass_times p;
            use_station(s);
            if (!find_pass(i, t, until, &p))
                return 0;
            start = p.rise > start ? p.rise : start;
            end = p.set < end ? p.set : end;
        }
        if (start < end) {
            w->start = start;
            w->end = end;
            best_moment(i, w);
            return 1;
        }
        t = end;
    }
    return 0;
}

static const char mutual_header[] = "Satellite   Date       Start    End      Len.     Best     Elev.";
// The columns of a window's record in CSV and JSON, and those whose values
// are texts.
static const char *const mutual_columns[] = {"satellite", "number", "start", "end", "duration_s", "best_time",
                                             "best_elevation"};
constexpr int mutual_column_count = sizeof mutual_columns / sizeof mutual_columns[0];
static const signed char mutual_text[mutual_column_count] = {1, 0, 1, 1, 0, 1, 0};
static const list_layout mutual_layout = {mutual_header, mutual_columns, mutual_text, mutual_column_count};

static void put_clock(char *p, time_t t)
{
    const long s = (long)(t % 86400 + 86400) % 86400;
    snprintf(p, 9, "%02ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
}

static void window_line(char *line, int size, const char *name, const window *w)
{
    char shown[name_length + 1], start[9], end[9], best[9], length[32];
    printable(name, shown, sizeof shown);
    struct tm on = {};
    gmtime_r(&w->start, &on);
    put_clock(start, w->start);
    put_clock(end, w->end);
    put_clock(best, w->best);
    const long s = (long)(w->end - w->start);
    if (s >= 3600)
        snprintf(length, sizeof length, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        snprintf(length, sizeof length, "%02ld:%02ld", s / 60, s % 60);
    snprintf(line, (size_t)size, "%-*s %04d-%02d-%02d %s %s %-8s %s %5.1f", name_length, shown, on.tm_year + 1900,
             on.tm_mon + 1, on.tm_mday, start, end, length, best, w->best_el);
}

// Window `w` of satellite i as one record of the list's format.
static void window_record(FILE *out, int i, const window *w, int first)
{
    char line[line_size], name[name_length + 1], number[16], times[3][utc_text_size], length[24], best[16];
    window_line(line, sizeof line, bird[i].name, w);
    plain_name(bird[i].name, name, sizeof name);
    snprintf(length, sizeof length, "%ld", (long)(w->end - w->start));
    const char *value[mutual_column_count] = {name,
                                              number_text(i, number, sizeof number),
                                              utc_text(w->start, times[0]),
                                              utc_text(w->end, times[1]),
                                              length,
                                              utc_text(w->best, times[2]),
                                              tenths_text(w->best_el, 0, best, sizeof best)};
    list_record(out, &mutual_layout, 0, nullptr, line, value, first);
}

long print_mutual(FILE *out, time_t from)
{
    std::vector<window> next((size_t)birds);
    std::vector<signed char> pending((size_t)birds);
    const time_t until = list_until(from);
    list_open(out, &mutual_layout, 0);
    for (int i = 0; i < birds; i++)
        pending[i] = (signed char)next_window(i, from, until, &next[i]);
    long printed = 0;
    for (;;) {
        int first = -1;
        for (int i = 0; i < birds; i++)
            if (pending[i] && (first < 0 || next[i].start < next[first].start))
                first = i;
        if (first < 0)
            break;
        window_record(out, first, &next[first], printed == 0);
        printed++;
        pending[first] = (signed char)next_window(first, next[first].end, until, &next[first]);
    }
    use_station(0);
    list_close(out, printed);
    return printed;
}

void stations_reset(void)
{
    mutual_list = 0;
    station_n = 0;
    memset(stations, 0, sizeof stations);
}
