// The range rate and the search for the next rise or set.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../tests/helpers.h"
#include "console/inputs/catalogue.h"
#include "console/passlist/passlist.h"
#include "model/constants.h"
#include "model/sgp.h"
#include "model/thetag.h"
#include "observer/earth.h"
#include "observer/horizon.h"
#include "observer/passes.h"

constexpr double moment = 1797939000;   // 2026 Dec 22 11:30 UTC

// A low satellite over the station at the moment, and a geostationary one
// over it, loaded as the program loads them, at the example's station.
static void load_two(void)
{
    static int done;
    if (done)
        return;
    const std::string list = "LEO 90001\nGEO 90002\n";
    const std::string keps = set_over(90001, moment, 52.2053, 0.1218, 65, 15.5) + geo_set(90002, moment, 0.1218);
    FILE *l = text_stream(list), *e = text_stream(keps);
    load_catalogue(l, e, nullptr);
    fclose(l);
    fclose(e);
    const std::string record = "52.2053 0.1218 0.02\n";
    FILE *qth = text_stream(record);
    station_read(qth);
    fclose(qth);
    done = 1;
}

static void BM_RangeRate(benchmark::State &state)
{
    load_two();
    set_into_state(element_sets[0]);
    sgp(0);
    iflag = 1;
    earth(126, 356.5, nullptr);
    for (auto _ : state) {
        range_rate();
        benchmark::DoNotOptimize(rrate);
    }
}

// From a moment at which the LEO satellite is up: its set, minutes later;
// from one at which it is down: its next rise; the GEO one finds no set in
// 24 hours, the whole day searched.
static void BM_FindEvent(benchmark::State &state)
{
    load_two();
    const int i = (int)state.range(0);
    const int rising = (int)state.range(1);
    time_t when;
    for (auto _ : state)
        benchmark::DoNotOptimize(find_event(i, (time_t)moment + (rising ? 900 : 0), rising, &when));
}
BENCHMARK(BM_RangeRate);
BENCHMARK(BM_FindEvent)->ArgNames({"geo", "rising"})->Args({0, 0})->Args({0, 1})->Args({1, 0});

// The table's searches as they come: from every quarter of an hour of a day,
// the event the satellite's elevation then wants, for the LEO and the GEO
// set (items: searches).
static void BM_EventsThroughADay(benchmark::State &state)
{
    load_two();
    const int i = (int)state.range(0);
    int wants[96];
    for (int k = 0; k < 96; k++) {
        double a, e;
        look_at(i, moment + k * 900.0, &a, &e);
        wants[k] = e <= 0;
    }
    time_t when;
    for (auto _ : state)
        for (int k = 0; k < 96; k++)
            benchmark::DoNotOptimize(find_event(i, (time_t)moment + k * 900, wants[k], &when));
    state.SetItemsProcessed(state.iterations() * 96);
}
BENCHMARK(BM_EventsThroughADay)->ArgName("geo")->Arg(0)->Arg(1);

// The pass list's work for the LEO set over 7 days: every pass with its
// highest point and visibility, under SGP and SGP4 (items: satellite-days).
static void BM_PassesOfAWeek(benchmark::State &state)
{
    load_two();
    orbit_model = (int16_t)state.range(0);
    const time_t from = (time_t)moment, until = from + 7 * 86400;
    long passes = 0;
    for (auto _ : state) {
        pass_times p;
        for (time_t t = from; find_pass(0, t, until, &p); t = p.set) {
            benchmark::DoNotOptimize(pass_seen(0, &p));
            passes++;
        }
    }
    orbit_model = model_sgp;
    state.SetItemsProcessed(state.iterations() * 7);
    state.counters["passes"] = benchmark::Counter((double)passes / (double)state.iterations());
}
BENCHMARK(BM_PassesOfAWeek)->ArgName("sgp4")->Arg(0)->Arg(1);

// The pass search above a horizon mask of 36 points, every 10 degrees of
// azimuth, against the horizon plane (mask 0): hills and roofs of 0 to 25
// degrees (mask 1) or a wall of 20 degrees all round (mask 2); the LEO set's
// passes of a week and the GEO set's search of a day, under SGP.  Their
// ratio is the mask's cost (items: satellite-days).
static void BM_PassSearchMasked(benchmark::State &state)
{
    load_two();
    const int i = (int)state.range(0), masked = (int)state.range(1);
    double mask_az[36], mask_el[36];
    for (int k = 0; k < 36; k++) {
        mask_az[k] = 10.0 * k;
        mask_el[k] = masked == 2 ? 20 : 12.5 + 12.5 * sin(k * 0.7);   // degrees
    }
    horizon_set(mask_az, mask_el, masked ? 36 : 0);
    const int days = i == 0 ? 7 : 1;
    const time_t from = (time_t)moment, until = from + days * 86400;
    long passes = 0;
    for (auto _ : state) {
        pass_times p;
        for (time_t t = from; find_pass(i, t, until, &p) && p.set < until; t = p.set)
            passes++;
    }
    horizon_set(mask_az, mask_el, 0);
    state.SetItemsProcessed(state.iterations() * days);
    state.counters["passes"] = benchmark::Counter((double)passes / (double)state.iterations());
}
BENCHMARK(BM_PassSearchMasked)->ArgNames({"geo", "mask"})->Args({0, 0})->Args({0, 1})->Args({0, 2})->Args({1, 0})->Args({1, 1})->Args({1, 2});

// The pass list of `count` low orbits of assorted planes, heights and
// eccentricities (those of tools/bench-passes.py), at the example's
// station, their epoch at the moment: printed for `hours` from it to
// /dev/null.  `mask`: above the hills of BM_PassSearchMasked.  Returns the
// passes printed; only the printing is timed.
static long print_low_orbits(benchmark::State &state, int count, int hours, int mask)
{
    double mask_az[36], mask_el[36];
    for (int k = 0; k < 36; k++) {
        mask_az[k] = 10.0 * k;
        mask_el[k] = 12.5 + 12.5 * sin(k * 0.7);   // degrees
    }
    char hours_text[16];
    snprintf(hours_text, sizeof hours_text, "%d", hours);
    take_hours(hours_text);
    FILE *out = fopen("/dev/null", "w");
    long printed = 0;
    state.PauseTiming();
    std::string list, keps;
    for (int k = 0; k < count; k++) {
        list += "LEO-" + std::to_string(k) + " " + std::to_string(91000 + k) + "\n";
        keps += made_set(91000 + k, moment, 45 + (k * 37) % 55, fmod(k * 47.3, 360), 0.0005 + (k % 7) * 0.0003,
                         fmod(k * 71.1, 360), fmod(k * 113.7, 360), 14.2 + fmod(k * 0.137, 1.4));
    }
    load_texts(list, keps);
    if (birds != count)
        state.SkipWithError("not every satellite was loaded");
    FILE *qth = text_stream("52.2053 0.1218 0.02\n");
    station_read(qth);
    fclose(qth);
    horizon_set(mask_az, mask_el, mask ? 36 : 0);
    state.ResumeTiming();
    printed += print_passes(out, (time_t)moment);
    fclose(out);
    horizon_set(mask_az, mask_el, 0);
    take_hours("24");
    return printed;
}

constexpr int low_orbits = 250;

// The model's propagations a pass found, by part, for 250 low orbits over
// a day, under SGP4, over the horizon plane (mask 0) or the hills (mask 1).
static void BM_CallsPerPass(benchmark::State &state)
{
    static const char *const part_name[search_parts] = {"rise", "set", "roots", "top", "light", "mask", "other"};
    orbit_model = model_sgp4;
    long before[search_parts], printed = 0;
    for (int p = 0; p < search_parts; p++)
        before[p] = search_calls(p);
    for (auto _ : state)
        printed += print_low_orbits(state, low_orbits, 24, (int)state.range(0));
    orbit_model = model_sgp;
    double all = 0;
    for (int p = 0; p < search_parts; p++) {
        const double per_pass = (double)(search_calls(p) - before[p]) / (double)printed;
        state.counters[part_name[p]] = per_pass;
        all += per_pass;
    }
    state.counters["calls"] = all;
    state.counters["passes"] = (double)printed / (double)state.iterations();
}
BENCHMARK(BM_CallsPerPass)->ArgName("mask")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The pass list's time for 250 and 2,500 low orbits over 7 days under SGP4
// (items: passes).
static void BM_PassListOfAWeek(benchmark::State &state)
{
    orbit_model = model_sgp4;
    long printed = 0;
    for (auto _ : state)
        printed += print_low_orbits(state, (int)state.range(0), 168, 0);
    orbit_model = model_sgp;
    state.SetItemsProcessed(printed);
    state.counters["passes"] = (double)printed / (double)state.iterations();
}
BENCHMARK(BM_PassListOfAWeek)->ArgName("sats")->Arg(250)->Arg(2500)->Unit(benchmark::kMillisecond);
