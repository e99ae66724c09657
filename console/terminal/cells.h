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

constexpr int night_colour = 8;   // dark grey: the one background past 7, the world map's night

// A cell holds a code point: the console's text puts its bytes there, shown
// when they are printable ASCII; the world map puts Braille patterns
// (U+2800 to U+28FF) as well, which a terminal that is not UTF-8 does not
// get.
struct cell {
    char32_t ch;
    signed char fg;   // 0 to 15, or default_colour
    signed char bg;   // 0 to 7, night_colour, or default_colour
};
