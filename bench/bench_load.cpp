// Loading the catalogue from a whole-catalogue element file, against just
// reading that file once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "console/catalogue.h"
#include "console/report.h"

// A folder with `sets` element sets (a name line and two lines each, about
// 6 MB for 30,000) and a list of 250 satellites spread through the file.
static std::string make_folder(int sets)
{
    static char pattern[64];
    snprintf(pattern, sizeof pattern, "/tmp/birdwatch-bench-%d-XXXXXX", sets);
    std::string dir = mkdtemp(pattern);
    FILE *keps = fopen((dir + "/keps.dat").c_str(), "w");
    for (int k = 1; k <= sets; k++) {
        fprintf(keps, "OBJECT %-17d\n", k);
        fprintf(keps, "1 %05dU 98067A   26332.04031741  .00004674  00000+0  90938-4 0  9999\n", k % 100000);
        fprintf(keps, "2 %05d  51.6312 209.2135 0007395  72.8625 287.3173 15.49639368597158\n", k % 100000);
    }
    fclose(keps);
    FILE *list = fopen((dir + "/sat-id.dat").c_str(), "w");
    for (int k = 0; k < max_birds; k++)
        fprintf(list, "SAT%d %d 145.8\n", k, 1 + (int)((long)k * (sets - 1) / (max_birds - 1)));
    fclose(list);
    return dir;
}

static void remove_folder(const std::string &dir)
{
    unlink((dir + "/keps.dat").c_str());
    unlink((dir + "/sat-id.dat").c_str());
    rmdir(dir.c_str());
}

static void BM_ReadFileOnce(benchmark::State &state)
{
    std::string dir = make_folder((int)state.range(0));
    char line[80];
    long bytes = 0;
    for (auto _ : state) {
        FILE *keps = fopen((dir + "/keps.dat").c_str(), "r");
        while (fgets(line, 79, keps))
            benchmark::DoNotOptimize(line[0]);
        bytes = ftell(keps);
        fclose(keps);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    remove_folder(dir);
}

static void BM_LoadCatalogue(benchmark::State &state)
{
    std::string dir = make_folder((int)state.range(0));
    FILE *quiet = fopen("/dev/null", "w");
    long bytes = 0;
    for (auto _ : state) {
        FILE *sat_id = fopen((dir + "/sat-id.dat").c_str(), "r");
        FILE *keps = fopen((dir + "/keps.dat").c_str(), "r");
        load_catalogue(sat_id, keps, quiet);
        bytes = ftell(keps);
        fclose(sat_id);
        fclose(keps);
    }
    if (birds != max_birds)
        state.SkipWithError("not every listed satellite was loaded");
    state.SetBytesProcessed(state.iterations() * bytes);
    report_stop();
    fclose(quiet);
    remove_folder(dir);
}

BENCHMARK(BM_ReadFileOnce)->Arg(10000)->Arg(30000)->Arg(90000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogue)->Arg(10000)->Arg(30000)->Arg(90000)->Unit(benchmark::kMillisecond);
