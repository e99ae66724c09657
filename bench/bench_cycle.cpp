// The tracking cycle's step for one satellite, whole and the orbit part alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "../tests/term_script.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"
#include "console/terminal/conio.h"
#include "console/table/cycle.h"
#include "model/constants.h"
#include "model/sgp.h"
#include "model/thetag.h"

// The example folder's catalogue; `example` is its path from the build.
static int load_example(const std::string &example)
{
    FILE *sat_id = fopen((example + "/sat-id.dat").c_str(), "r");
    FILE *keps = fopen((example + "/keps.dat").c_str(), "r");
    if (!sat_id || !keps)
        return 0;
    FILE *quiet = fopen("/dev/null", "w");
    load_catalogue(sat_id, keps, quiet);
    table_fit();
    report_stop();
    fclose(quiet);
    fclose(sat_id);
    fclose(keps);
    return birds > 0;
}

// With SGP (argument 0), or SGP4 (1), which keeps each satellite's
// initialisation.
static void BM_TrackOneSatellite(benchmark::State &state)
{
    orbit_model = state.range(0) ? model_sgp4 : model_sgp;
    if (!load_example(BIRDWATCH_EXAMPLE)) {
        state.SkipWithError("no example folder");
        return;
    }
    FILE *qth = fopen(BIRDWATCH_EXAMPLE "/home.qth", "r");
    console_open();
    script_keys(nullptr, 0, 0);
    start_clock();
    int i = 0;
    for (auto _ : state) {
        track_one(i, i % 12, qth);
        i = (i + 1) % birds;
    }
    state.SetItemsProcessed(state.iterations());
    fclose(qth);
    orbit_model = model_sgp;
}

static void BM_OrbitPartAlone(benchmark::State &state)
{
    if (!load_example(BIRDWATCH_EXAMPLE)) {
        state.SkipWithError("no example folder");
        return;
    }
    int i = 0;
    const double now = 28115.5;   // day count, 2026 Dec 22 12h
    for (auto _ : state) {
        set_into_state(element_sets[i]);
        sgp((now - set_epoch(element_sets[i])) * xmnpda);
        iflag = 1;
        benchmark::DoNotOptimize(x);
        i = (i + 1) % birds;
    }
    state.SetItemsProcessed(state.iterations());
}

// Twelve Molniya-type sets under SGP4, each on its own row: of this year
// (argument 0), or of 1996 (1), whose eccentricity the moon and the sun have
// taken past 1 by now ("no position: eccentricity out of range").  The
// failing rows keep their initialisation too, so they cost no more.
static void BM_TrackDeepSpacePage(benchmark::State &state)
{
    const char *epoch = state.range(0) ? "96001.00000000" : "26356.00000000";
    std::string list, keps;
    for (int k = 1; k <= 12; k++) {
        char line1[80], line2[80];
        snprintf(line1, sizeof line1, "1 %05dU 21016A   %s -.00000209  00000+0  00000+0 0  999", 90000 + k, epoch);
        snprintf(line2, sizeof line2, "2 %05d  63.4000  90.0000 7342122 270.0000 %8.4f  2.00626964    1", 90000 + k,
                 30.0 * k);
        list += "M" + std::to_string(k) + " " + std::to_string(90000 + k) + "\n";
        keps += std::string(line1) + "\n" + line2 + "\n";   // checksums are not needed to load
    }
    orbit_model = model_sgp4;
    FILE *l = fmemopen(&list[0], list.size(), "r"), *e = fmemopen(&keps[0], keps.size(), "r");
    FILE *quiet = fopen("/dev/null", "w");
    load_catalogue(l, e, quiet);
    table_fit();
    report_stop();
    fclose(quiet);
    fclose(l);
    fclose(e);
    console_open();
    script_keys(nullptr, 0, 0);
    start_clock();
    int i = 0;
    for (auto _ : state) {
        track_one(i, i, nullptr);
        i = (i + 1) % birds;
    }
    state.SetItemsProcessed(state.iterations());
    orbit_model = model_sgp;
}

BENCHMARK(BM_TrackOneSatellite)->ArgName("sgp4")->Arg(0)->Arg(1);
BENCHMARK(BM_TrackDeepSpacePage)->ArgName("failing")->Arg(0)->Arg(1);
BENCHMARK(BM_OrbitPartAlone);
