// The console's grid of cells: what the console operations draw and the
// terminal backend paints.
#pragma once

// What the table and its messages take: the top left 80 by 25 cells.
constexpr int screen_cols = 80;
constexpr int screen_rows = 25;
// The grid follows a larger terminal up to this size (the sky plot uses it);
// past it the terminal's cells stay blank.
constexpr int grid_cols = 320;
constexpr int grid_rows = 100;
constexpr int default_colour = -1;   // the terminal's own colour at start

struct cell {
    char ch;
    signed char fg;   // 0 to 15, or default_colour
    signed char bg;   // 0 to 7, or default_colour
};
