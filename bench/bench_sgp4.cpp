// SGP4 near earth and in deep space, with and without its initialisation
// (the cycle's whole step with it is in bench_cycle.cpp).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/helpers.h"
#include "console/inputs/catalogue.h"
#include "model/constants.h"
#include "model/sgp.h"
#include "model/sgp4.h"

// The example's ISS (near earth) and ARKTIKA-M 1 (deep space, a 12-hour
// resonant Molniya orbit), loaded at SGP4's full precision; `which` 0 or 1.
static void use_example_set(int which)
{
    static const char *const sets[] = {
        "1 25544U 98067A   26332.04031741  .00004674  00000+0  90938-4 0  9999\n"
        "2 25544  51.6312 209.2135 0007395  72.8625 287.3173 15.49639368597158\n",
        "1 47719U 21016A   26331.62291707  .00000110  00000+0  00000+0 0  9993\n"
        "2 47719  63.1885 184.9361 7152658 268.8458  17.6113  2.00617329 42707\n",
    };
    const std::string list = which ? "ARKTIKA 47719" : "ISS 25544";
    const std::string keps = sets[which];
    orbit_model = model_sgp4;
    FILE *l = text_stream(list), *e = text_stream(keps);
    load_catalogue(l, e, nullptr);
    fclose(l);
    fclose(e);
    set_into_state(element_sets[0]);
}

// A week after the epoch, moving on a millisecond at a time.
static void BM_Sgp4(benchmark::State &state)
{
    const int deep = (int)state.range(0), init = (int)state.range(1);
    use_example_set(deep);
    iflag = 1;
    double t = 7 * 1440;
    for (auto _ : state) {
        if (init)
            iflag = 1;
        sgp4(t);
        t += 1.0 / 60000;
        benchmark::DoNotOptimize(x);
    }
    orbit_model = model_sgp;
}
BENCHMARK(BM_Sgp4)->ArgNames({"deep", "init"})->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1});

// The same ISS set under SGP, loaded at SGP's precision, for the comparison.
static void BM_SgpNearEarthWeekOld(benchmark::State &state)
{
    use_example_set(0);
    orbit_model = model_sgp;
    const std::string list = "ISS 25544", keps = iss_set();
    FILE *l = text_stream(list), *e = text_stream(keps);
    load_catalogue(l, e, nullptr);
    fclose(l);
    fclose(e);
    set_into_state(element_sets[0]);
    iflag = 1;
    double t = 7 * 1440;
    for (auto _ : state) {
        sgp(t);
        t += 1.0 / 60000;
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_SgpNearEarthWeekOld);
