// The sky plot's frame: the plot drawn into the grid for a full page of
// twelve satellites up, at a terminal's size (without a pass, whose 240
// points are 240 projections more).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/helpers.h"
#include "../tests/term_script.h"
#include "console/inputs/catalogue.h"
#include "console/terminal/conio.h"
#include "console/table/screen.h"
#include "console/table/cycle.h"
#include "console/table/rows.h"
#include "console/table/sky.h"
#include "model/constants.h"
#include "observer/earth.h"

// Arguments: the terminal's columns and rows.
static void BM_SkyDraw(benchmark::State &state)
{
    console_open();
    script_size((int)state.range(0), (int)state.range(1));
    sky_forget();
    for (int k = 0; k < page_rows; k++) {
        az = 30.0 * k;
        el = 5.0 + 7.0 * k;
        row_note(k, k, 1);
        sky_note(k);
    }
    for (auto _ : state)
        sky_draw(0, page_rows);
    script_size(screen_cols, screen_rows);
}
BENCHMARK(BM_SkyDraw)->Args({80, 25})->Args({132, 43})->Args({200, 50})->Args({320, 100});

// The search of the followed satellite's pass and its 240 points: a low
// satellite overhead (the pass under way: its rise looked for backwards)
// and an hour later (down: the next pass).  Argument: seconds after the
// moment it stands overhead.
static void BM_SkySearch(benchmark::State &state)
{
    const time_t moment = 1797939000;   // 2026 Dec 22 11:30 UTC
    const std::string keps = set_over(90001, (double)moment, 52.0, 0.1218, 65, 15.5);
    const std::string list = "LEO 90001\n", record = "52.2053 0.1218 0.02\n";
    FILE *l = text_stream(list), *e = text_stream(keps);
    load_catalogue(l, e, nullptr);
    table_fit();
    fclose(l);
    fclose(e);
    FILE *qth = text_stream(record);
    station_read(qth);
    fclose(qth);
    console_open();
    script_size(132, 43);
    for (auto _ : state) {
        sky_forget();
        benchmark::DoNotOptimize(sky_search(0, moment + (time_t)state.range(0)));
    }
    script_size(screen_cols, screen_rows);
}
BENCHMARK(BM_SkySearch)->Arg(0)->Arg(3600)->Unit(benchmark::kMicrosecond);
