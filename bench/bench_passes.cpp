// The range rate and the search for the next rise or set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/helpers.h"
#include "console/catalogue.h"
#include "model/constants.h"
#include "model/sgp.h"
#include "model/thetag.h"
#include "observer/earth.h"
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
    xmo = xmos[0], xnodeo = xnodeos[0], omegao = omegaos[0], eo = eos[0], xincl = xincls[0];
    xno = xnos[0], xndt2o = xndt2os[0], xndt6o = xndt6os[0];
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
