// The sky plot's frame: the plot drawn into the grid for a full page of
// twelve satellites up, at a terminal's size (without a pass, whose 240
// points are 240 projections more).
#include <benchmark/benchmark.h>

#include "../tests/term_script.h"
#include "console/conio.h"
#include "console/screen.h"
#include "console/sky.h"
#include "model/constants.h"

// Arguments: the terminal's columns and rows.
static void BM_SkyDraw(benchmark::State &state)
{
    console_open();
    script_size((int)state.range(0), (int)state.range(1));
    sky_forget();
    for (int k = 0; k < page_rows; k++) {
        az = 30.0 * k;
        el = 5.0 + 7.0 * k;
        sky_note(k, k, 1);
    }
    for (auto _ : state)
        sky_draw(0, page_rows);
    script_size(screen_cols, screen_rows);
}
BENCHMARK(BM_SkyDraw)->Args({80, 25})->Args({132, 43})->Args({200, 50})->Args({320, 100});
