// The orbit model and the station geometry, call by call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "model/constants.h"
#include "model/sgp.h"
#include "model/thetag.h"
#include "observer/earth.h"

// The example ISS elements in model units.
static void iss(void)
{
    // Turns revolutions per day squared into radians per minute squared. One more factor of xmnpda
    // gives radians per minute for the mean motion: 15.49639368 revolutions a day become about
    // 0.0676.
    const double temp = twopi / xmnpda / xmnpda;
    xmo = de2ra * 287.3173;
    xnodeo = de2ra * 209.2135;
    omegao = de2ra * 72.8625;
    eo = 0.0007395;
    xincl = de2ra * 51.6312;
    xno = temp * xmnpda * 15.49639368;
    xndt2o = temp * 0.00004674;
    xndt6o = 0;
}

static void BM_SgpInitialisingEveryCall(benchmark::State &state)
{
    iss();
    double t = 0;
    for (auto _ : state) {
        // Raised before each call, so the initialisation is part of every time measured; the next
        // benchmark raises it once, and the difference is its cost.
        iflag = 1;
        sgp(t);
        t += 0.001;
        benchmark::DoNotOptimize(x);
    }
}

static void BM_SgpOneInitialisation(benchmark::State &state)
{
    iss();
    iflag = 1;
    double t = 0;
    for (auto _ : state) {
        sgp(t);
        t += 0.001;
        benchmark::DoNotOptimize(x);
    }
}

static void BM_Thetag(benchmark::State &state)
{
    double d = 356.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(thetag(126, d));
        d += 1e-6;
    }
}

static void BM_EarthWithStationFileRead(benchmark::State &state)
{
    // An array and not a pointer to a literal, because mkstemp writes the name into it.
    char path[] = "/tmp/birdwatch-bench-qth-XXXXXX";
    int fd = mkstemp(path);
    const char record[] = "52.2053 0.1218 0.02\n";
    // The length leaves out the string's closing null, which is no part of the record.
    if (write(fd, record, sizeof record - 1) < 0)
        state.SkipWithError("cannot write the station file");
    close(fd);
    FILE *qth = fopen(path, "r");
    iss();
    iflag = 1;
    sgp(100);
    const double at[] = {x, y, z};
    double d = 356.0;
    for (auto _ : state) {
        // The position is put back before each call, so every one starts from the same vector
        // whatever earth leaves in q.
        q[0] = at[0], q[1] = at[1], q[2] = at[2];
        earth(126, d, qth);
        d += 1e-6;
        benchmark::DoNotOptimize(el);
    }
    fclose(qth);
    unlink(path);
}

BENCHMARK(BM_SgpInitialisingEveryCall);
BENCHMARK(BM_SgpOneInitialisation);
BENCHMARK(BM_Thetag);
BENCHMARK(BM_EarthWithStationFileRead);
