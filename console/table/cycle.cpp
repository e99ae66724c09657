#include "console/table/cycle.h"

#include "model/constants.h"
#include "model/sgp4.h"
#include "model/thetag.h"
#include "observer/clock.h"
#include "observer/horizon.h"
#include "observer/look.h"
#include "observer/passes.h"
#include "console/table/announce.h"
#include "console/table/events.h"
#include "console/table/rows.h"
#include "console/table/bell.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/elements.h"
#include "console/terminal/conio.h"
#include "console/table/follow.h"
#include "console/table/map.h"
#include "console/table/screen.h"
#include "console/table/simulated.h"
#include "console/table/sky.h"
#include "console/inputs/station.h"

// One frame: the interval between passes, ns.  A terminal shows at most some
// 50 frames a second, and the quickest figure of the table, the elevation of
// a satellite overhead, changes by 0.1 degree about every 95 ms: 25 frames a
// second show every such change within less than half the time it stands,
// at under 1% of a core with all 80 columns (50 frames a second take twice
// that).
constexpr long frame_ns = 40000000;

// SGP4's initialisation of each page row's satellite: made again when the
// row shows another one (a scroll), so that its room does not grow with
// the list.
static sgp4_state kept[page_rows];
static time_t date_of;   // the reading the date text was made for
static int date_made;

void start_clock(void)
{
    date_made = 0;
}

void make_date(time_t b)
{
    // The text changes once a second: make it only then.
    if (date_made && b == date_of)
        return;
    struct tm zulu = {};
    gmtime_r(&b, &zulu);
    strftime(date, date_size, "%a %b %d %H:%M:%S %Y UTC", &zulu);
    year = (int16_t)zulu.tm_year;
    date_of = b;
    date_made = 1;
}

int track_one(int i, int k, FILE *station_file)
{
    // One reading for the row and the clock line: the moment computed, to
    // the nanosecond, and the second the clock line shows.
    timespec now = wall_time();
    time_t b = now.tv_sec;
    make_date(b);
    show_clock();
    // A set that gave no position keeps its initialisation too, so that a
    // page of such rows costs no more than a page of good ones.
    const int up = observe(element_sets[i], now, station_file, &kept[k]) && horizon_clear(az, el);
    // The row's note first: the row's event (rise or set) and the plot's
    // key read it.
    bell_note(k, i, up);
    show_row(i, k, b);
    sky_note(k);
    return poll_keyboard();
}

static long frame_read;   // the monotonic clock at the last frame's wait, ns

// After a pass: shows it and sleeps until a frame after the last one, or
// until a key comes.  A pass that ran late starts the next one at once.
// Then, unless a key came, one rise or set of the page is searched when one
// is due, or else the sky plot's pass when it is; a frame that this makes
// late shortens the next wait.
static void wait_for_frame(long *last_frame, int offset)
{
    long now = monotonic_ns();
    long due = *last_frame + frame_ns;
    // The monotonic clock behind its last reading went back, as only a
    // faked one does (libfaketime steps it with its wall clock): waiting for
    // the frame would freeze the screen for as long as it went back.
    if (due < now || now < frame_read)
        due = now;
    frame_read = now;
    int key = kbwait((int)((due - now + 999999) / 1000000));
    *last_frame = due;
    int rows = birds - offset < page_rows ? birds - offset : page_rows;
    if (!key) {
        timespec reading = wall_time();
        if (!search_one(offset, rows, reading.tv_sec))
            sky_search(offset, reading.tv_sec);
        follow_step(reading);
        show_status();
        announce_step(reading);
    }
}

// The table's memory of another moment: what new element sets or a step of
// the clock make stale (the events, the sky plot's pass, the map's ground
// track, the rows' last states, the followed satellite, the passes' events).
static void forget_moments(void)
{
    forget_events();
    sky_forget();
    map_forget();
    bell_forget();
    follow_forget();
    announce_forget();
}

void table_fit(void)
{
    const int room = catalogue_room();
    rows_fit(room);
    events_fit(room);
    follow_fit(room);
    announce_fit(room);
}

void track(FILE *station_file)
{
    long last_frame = 0;
    int old_offset;
    int offset = 0;
    int keycode = 0;

    table_fit();
    start_clock();
    forget_events();
    sky_forget();
    bell_forget();
    show_simulated();
    if (birds == 0) {
        show_empty(listed_entries());
        getch();   // nothing to compute: wait for the key that ends it
        return;
    }
    for (;;) {
        station_file = follow_station(station_file, wall_seconds());
        if (follow_elements(wall_seconds(), &offset)) {
            // New sets, maybe other satellites on the rows: the events, the
            // pass and the rows' last states are of the old table.
            keep_page_full(&offset, birds);
            forget_moments();
        }
        show_changes();
        for (int i = offset; i < birds && i < offset + page_rows && keycode == 0; i++)
            keycode = track_one(i, i - offset, station_file);
        if (keycode == 0) {
            const int rows = birds - offset < page_rows ? birds - offset : page_rows;
            sky_draw(offset, rows);
            map_draw(offset, rows);
            wait_for_frame(&last_frame, offset);
            continue;
        }
        // A step of a simulated clock: a pass under way there is one that
        // the program did not see rise.
        if (clock_key(keycode)) {
            forget_moments();
            keycode = 0;
            continue;
        }
        old_offset = offset;
        keycode = handle_key(keycode, &offset, birds);
        page_moved(offset, old_offset, page_rows);
        if (keycode != 0) {
            elements_stop();   // a file still being read is read at the next start
            return;
        }
    }
}

void cycle_reset(void)
{
    for (auto &k : kept)
        k = {};
    date_of = 0;
    date_made = 0;
    frame_read = 0;
}
