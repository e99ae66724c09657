// The world map: on a terminal of 40 rows or more, below the table (from
// row 27), an equirectangular map of the earth (longitude -180 to 180
// degrees across, latitude 90 to -90 down) with the land, the night side,
// the station, the page's satellites at their subsatellite points by their
// keys, and the followed satellite's ground track, one orbit back and one
// ahead, and footprint.  On a UTF-8 terminal the land and the track are
// drawn in Braille dots, 2 by 4 a cell; elsewhere in plain ASCII.
#pragma once

constexpr int map_min_rows = 40;   // the smallest terminal that shows the map
constexpr int map_top = 27;        // its first row: row 26 stays blank below the table's 25

// Where the map stands: columns left to left + cols - 1 and rows top to
// top + rows - 1 (1-based); cols is 0 when the terminal shows none.
struct map_plan {
    int left, top, cols, rows;
};
struct map_spot {
    int col, row;   // 1-based
};

// The map on a terminal of `cols` by `rows`: the full width left for it
// (beside the sky plot, below the table, when that shows; else the
// terminal's), and as many rows from row 27 as keep a degree of latitude
// as long as one of longitude (a cell being about twice as high as it is
// wide: a quarter of the width), or fewer where the terminal has fewer.
map_plan map_fit(int cols, int rows);
// The cell of latitude `lat` and longitude `lon` (degrees; east positive,
// taken modulo 360, so that 180 east is 180 west, the first column;
// latitude taken as -90 to 90): the cell whose span of latitude and
// longitude holds it, the last row for 90 south.
map_spot map_project(const map_plan &plan, double lat, double lon);
// Whether the key column (81) shows every page row's key, up or down: while
// the map shows on a terminal wider than the table.
int map_every_key(int cols, int rows);

// Draws the map for the page from `offset` (`rows` satellites) on the grid
// in use, when the terminal shows one: the land once per size, the rest
// once a second (and at once when the page or the followed satellite
// changes).
void map_draw(int offset, int rows);
// Forgets the ground track, as when the sets or the clock change.
void map_forget(void);

void map_reset(void);   // back to the state at start, for tests
