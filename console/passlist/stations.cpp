#include "console/passlist/stations.h"

#include <cmath>
#include <cstring>

#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/passes.h"
#include "console/inputs/catalogue.h"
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
    static pass_times next[most_list_stations][max_birds];
    static signed char pending[most_list_stations][max_birds];
    const time_t until = list_until(from);
    const int width = name_width();
    fprintf(out, "%-*s %s\n", width, "Station", list_header());
    for (int s = 0; s < station_n; s++) {
        use_station(s);
        for (int i = 0; i < birds; i++)
            pending[s][i] = (signed char)next_pass(i, from, until, &next[s][i]);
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
        char line[line_size];
        pass_line(line, sizeof line, bird[fi].name, &next[fs][fi], pass_seen(fi, &next[fs][fi]));
        fprintf(out, "%-*s %s\n", width, stations[fs].name, line);
        printed++;
        pending[fs][fi] = (signed char)next_pass(fi, next[fs][fi].set, until, &next[fs][fi]);
    }
    use_station(0);
    fflush(out);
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

long print_mutual(FILE *out, time_t from)
{
    static window next[max_birds];
    static signed char pending[max_birds];
    const time_t until = list_until(from);
    fprintf(out, "%s\n", mutual_header);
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
        char line[line_size];
        window_line(line, sizeof line, bird[first].name, &next[first]);
        fprintf(out, "%s\n", line);
        printed++;
        pending[first] = (signed char)next_window(first, next[first].end, until, &next[first]);
    }
    use_station(0);
    fflush(out);
    return printed;
}

void stations_reset(void)
{
    mutual_list = 0;
    station_n = 0;
    memset(stations, 0, sizeof stations);
}
