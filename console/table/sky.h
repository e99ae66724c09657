// The sky plot: on a terminal of 120 columns and 25 rows or more, a polar
// plot right of the table of where the page's satellites stand, seen from
// above with north up and east right (as antenna and rotator displays show
// it), with the followed satellite's pass and the rotator's position.
#pragma once

#include <ctime>

constexpr int sky_min_cols = 120;   // the smallest terminal that shows the plot
constexpr int sky_min_rows = 25;
constexpr int sky_left = 82;        // its first column
// Where a row shows its satellite's key: past the table's last column, 80,
// which stays blank, so that the key never joins the time that ends in 79.
constexpr int sky_key_col = 81;

// Where the plot stands on a terminal of a given size: its centre (the
// zenith) at column cx and row cy (1-based), the horizon's radius rx in
// columns and ry in rows (rx = 2 ry: a cell is about twice as high as it is
// wide, so the rim looks round).  ry is 0 when the terminal shows no plot.
struct sky_plan {
    int cx, cy, rx, ry;
};
struct sky_spot {
    int col, row;   // 1-based
};

// The largest plot that fits columns 82 to `cols` and rows 1 to `rows`, with
// the compass letters just outside the rim, each with a blank on either
// side.
sky_plan sky_fit(int cols, int rows);
// The cell of `azimuth` (degrees from north through east) and `elevation`
// (degrees; taken as 0 to 90) on the plot: at (90 - elevation) / 90 of the
// radius from the centre, at the azimuth clockwise from north.
sky_spot sky_project(const sky_plan &plan, double azimuth, double elevation);
// The key of page row k (0 to 11): 1 to 9, then A, B, C.
char sky_key(int k);

// The followed satellite, whose pass the plot and whose ground track the
// map draw: the station control's, or else the page's first row (`offset`).
int sky_followed(int offset);

// Page row k (0 to 11) was computed and noted (row_note): while the plot
// shows, column 81 of the row shows its key when it is up, else a blank;
// while the map shows beside the table (map_every_key), its key always.
void sky_note(int k);
// Draws the plot for the page from `offset` (`rows` satellites) on the grid
// in use, when the terminal is large enough: circles, the followed
// satellite's pass, the rotator's position and the keys.
void sky_draw(int offset, int rows);
// Searches the followed satellite's pass when it is not known: the pass
// under way at `now`, or the next one within 24 hours.  At most one search;
// returns 1 when it searched.
int sky_search(int offset, time_t now);
// Forgets the pass searched and the rows noted, as at the start.
void sky_forget(void);

void sky_reset(void);   // back to the state at start, for tests
