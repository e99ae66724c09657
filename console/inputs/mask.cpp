/*
 * Reads a table of azimuths and elevations from a text file and hands it to the horizon module.
 * take_horizon only stores a name, so it has to run before load_horizon, which opens that file or
 * the data folder's default, has read_point check each line, and passes the accepted points to
 * horizon_set in one call. A bad line is reported and left out, and reading goes on.
 */
#include "console/inputs/mask.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/inputs/folder.h"
#include "console/inputs/report.h"

static const char default_name[] = "horizon.dat";
static char given[path_size];   // --horizon's name; "" when none
constexpr int mask_line_size = 256;

int take_horizon(const char *value)
{
    if (!value[0] || strlen(value) >= sizeof given)
        return 0;
    strcpy(given, value);
    return 1;
}

// One line's point; nullptr, or what is wrong with it.
static const char *read_point(const char *line, double *az, double *el)
{
    char *end;
    errno = 0;
    *az = strtod(line, &end);
    if (end == line)
        return "no azimuth";
    const char *p = end;
    while (isblank((unsigned char)*p))
        p++;
    // One comma at most is passed over, and strtod skips blanks itself, so "90 5", "90,5" and "90
    // , 5" all give 90 and 5.
    if (*p == ',')
        p++;
    *el = strtod(p, &end);
    if (end == p)
        return "no elevation after the azimuth";
    while (isspace((unsigned char)*end))
        end++;
    if (*end && *end != '#')
        return "more than azimuth and elevation";
    // strtod accepts "nan", which would slip through both range comparisons, hence isfinite.
    if (errno || !std::isfinite(*az) || *az < 0 || *az > 360)
        return "azimuth not from 0 to 360 degrees";
    if (!std::isfinite(*el) || *el < 0 || *el > 90)
        return "elevation not from 0 to 90 degrees";
    return nullptr;
}

int load_horizon(void)
{
    static double az[horizon_points_most], el[horizon_points_most];
    char path[path_size];
    const char *name = given[0] ? given : default_name;
    if (!(given[0] ? find_file(given, path, sizeof path) : data_file(default_name, path, sizeof path)))
        return 0;
    FILE *f = fopen(path, "r");
    if (!f) {
        if (!given[0])
            return 0;   // no mask: the horizon plane
        report_end_line();
        fprintf(stderr, "birdwatch: cannot open %s: %s\n", path, strerror(errno));
        return 1;
    }
    char line[mask_line_size];
    int n = 0, number = 0;
    while (fgets(line, sizeof line, f)) {
        number++;
        const char *p = line;
        while (isspace((unsigned char)*p))
            p++;
        if (!*p || *p == '#')
            continue;
        double a, e;
        const char *fault = read_point(p, &a, &e);
        // Tested before the point is stored, so n cannot run past the arrays.
        if (!fault && n == horizon_points_most)
            fault = "past the mask's most points";
        // Without a newline or the end of the file, fgets stopped at a full buffer; the rest is
        // discarded so that it is not read as another point.
        if (!strchr(line, '\n') && !feof(f)) {
            fault = "too long";
            for (int c; (c = getc(f)) != EOF && c != '\n';)
                ;
        }
        if (fault) {
            report_line("Horizon mask %s line %d: %s, left out", name, number, fault);
            continue;
        }
        az[n] = a;
        el[n] = e;
        n++;
    }
    fclose(f);
    horizon_set(az, el, n);
    if (n == 0)
        report_line("Horizon mask %s holds no point: the horizon is at 0 degrees", name);
    else
        report_line("Horizon mask from %s: %d points, up to %g degrees", name, n, horizon_highest());
    return 0;
}

void mask_reset(void)
{
    given[0] = '\0';
}
