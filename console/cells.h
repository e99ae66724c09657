// The console's screen of cells, as the terminal backend and tests read it.
#pragma once

constexpr int screen_cols = 80;
constexpr int screen_rows = 25;
constexpr int default_colour = -1;   // the terminal's own colour at start

struct cell {
    char ch;
    signed char fg;   // 0 to 15, or default_colour
    signed char bg;   // 0 to 7, or default_colour
};

// Row 0 to 24 of the screen, 80 cells.
const cell *console_row(int row);
