// Rises, sets and passes of the catalogue's satellites over the last good
// station, found with the same model and geometry as the table.
//
// Satellites are named by their index in the table of element sets given to
// event_source.
// Every function here leaves the orbital state's position and element set
// changed, but no value that a row shows (az, el, range, rrate, satlat,
// satlon), and iflag set, so that the next computation initialises its own
// set.  Times are whole seconds since 1970, UTC.
#pragma once

#include <ctime>

#include "model/constants.h"
#include "model/keps.h"

constexpr int search_hours = 24;   // how far ahead the table looks for an event

// Where satellite i's element set comes from: entry i of `table` (the
// catalogue's, in model units), read at each search.
void event_source(const ElementSet *table);

// Azimuth (degrees from north through east, 0 to 360) and elevation
// (degrees) of satellite i at `t` (seconds since 1970, UTC, with a fraction)
// from the last good station.  Returns 1, or 0 when the model gives no
// position (both then unchanged).
int look_at(int i, double t, double *azimuth, double *elevation);

// Finds the first moment from `from` on at which satellite i rises
// (`rising`: the first second with an elevation above 0) or sets (the first
// with one of 0 or less), to the second, up to `until`.  `from` itself
// counts when the satellite already is as the event leaves it.  Returns 1
// and leaves it in `when`, or 0 when there is none.  Every pass of 30 s or
// more is found; shorter ones may be missed.
int find_event_until(int i, time_t from, time_t until, int rising, time_t *when);
// The same within 24 hours: what the table's row shows.
int find_event(int i, time_t from, int rising, time_t *when);

// The rise of the pass of satellite i under way at `b` (seconds since 1970,
// UTC), to the second: the pass is looked for back from `b` up to 24 hours;
// a satellite up all that time counts as risen 24 hours before `b`.  For a
// satellite up at `b` (of one that is not, a moment from which it does not
// rise again before `b`).
time_t find_rise_before(int i, time_t b);

// A pass: its rise, highest point and set, with their azimuths (degrees,
// 0 to 360) and the highest elevation (degrees).  `lost`: the pass ends
// because the model gives no position from the set on (a set that decays
// there); the set then has no azimuth.
// `light`: what the search's own samples of the pass tell of its sunlight,
// so that pass_seen asks the model again only between them: at second t
// the satellite is sunlit (lit) or not, and stays so for `keeps` km of
// its travel, either way in time; and where it is then (inertial, from the
// earth's centre, km) and its velocity (km/s), from which its path nearby
// is known to a few km.
constexpr int pass_light_marks = 4;
struct light_mark {
    time_t t;
    int lit;
    double keeps;
    double at[3], vel[3];
};
struct pass_times {
    time_t rise, high, set;
    double rise_az, high_az, set_az;
    double high_el;
    int lost;
    int marks;   // of light
    light_mark light[pass_light_marks];
};
// The first pass of satellite i that is under way at `from` or rises after
// it and before `until`: a pass under way at `from` begins there, one under
// way at `until` ends there.  The highest point is found to 1 s, the
// highest of all where a long pass climbs more than once (of a pass of a
// day or more, the highest of its first day: within a day of the rise its
// time of day names it), its azimuth that of the second it is listed at.
// Returns 1, or 0 when there is none.
int find_pass(int i, time_t from, time_t until, pass_times *pass);
// The pass of satellite i after `pass`, which find_pass or this found for it
// under the sets and the model still in use: as find_pass from its set,
// the set's own sample taken up again.
int find_pass_after(int i, time_t until, pass_times *pass);

// What can be seen of a pass, over its seconds from the rise to the one
// before the set: 'V' when at some moment the satellite is
// sunlit while the sun is 6 degrees or more below the station's horizon,
// 'D' when it is sunlit only while the station has daylight or twilight,
// 'E' when it is in the earth's shadow throughout.
char pass_seen(int i, const pass_times *pass);
// The first second after `from` and up to `until` at which satellite i
// enters or leaves the earth's shadow; 0 when it does neither.
time_t shadow_change(int i, time_t from, time_t until);

// Where satellite i stands over the earth at each of the `n` moments `t`
// (seconds since 1970, UTC, with a fraction), in one run of the model: the
// subsatellite point as earth() gives it (geocentric latitude, longitude
// east from -180 to 180, degrees) and the height over the equatorial radius
// (km); `placed` 0 where the model gives no position.  For the world map's
// ground track and footprint.
struct ground_point {
    int placed;
    double lat, lon, height;
};
void ground_track(int i, const double *t, int n, ground_point *out);

// The model's propagations of the searches since the last reset, by the
// part of a search that made them, for the benchmarks: a plain count, as
// cheap as a propagation is dear.
enum search_part {
    part_rise,    // the leaps of a search for a rise
    part_set,     // and for a set
    part_roots,   // a rise or set found to the second
    part_top,     // the highest point
    part_light,   // the sunlight
    part_mask,    // the walk above a horizon mask
    part_other,   // a look, a ground track
    search_parts
};
long search_calls(int part);

void passes_reset(void);   // back to the state at start, for tests
