// The frames while an element file is read again as the program tracks:
// the largest gap between two frames' starts (a frame every 40 ms, as the
// cycle paces them) from the moment the change is due to be read until the
// table holds the new sets, the longest time a frame spent looking at the
// files, and how long the reading took.  The file is a 30,000
// record JSON catalogue made here, or the one file of the folder that
// BIRDWATCH_RELOAD_FOLDER names beside its sat-id.dat (tools/bench-reload.sh
// makes them from made sets).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <dirent.h>
#include <unistd.h>

#include "bench_files.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/elements.h"
#include "console/inputs/folder.h"
#include "console/inputs/notice.h"
#include "console/inputs/report.h"
#include "observer/clock.h"

constexpr long frame_ns = 40000000;         // the cycle's frame
constexpr long give_up_ns = 120000000000;   // a reading not done in two minutes is a fault

// The element file of a folder: its one file that is not sat-id.dat.
static std::string element_file(const std::string &dir)
{
    std::string found;
    DIR *d = opendir(dir.c_str());
    while (dirent *e = d ? readdir(d) : nullptr)
        if (e->d_name[0] != '.' && std::string(e->d_name) != "sat-id.dat")
            found = dir + "/" + e->d_name;
    if (d)
        closedir(d);
    return found;
}

static void BM_ReloadFrameGap(benchmark::State &state)
{
    const char *given = getenv("BIRDWATCH_RELOAD_FOLDER");
    std::string made = given ? "" : make_folder(30000);
    std::string dir = given ? given : made;
    std::string big = given ? element_file(dir) : dir + "/" + formats[json];
    state.SetLabel(big.substr(big.rfind('/') + 1));
    char work_pattern[] = "/tmp/birdwatch-reload-XXXXXX";
    std::string work = mkdtemp(work_pattern);
    std::string watched = work + "/watched", link_name = work + "/incoming";
    double gap_ms = 0, work_ms = 0, reload_ms = 0;
    for (auto _ : state) {
        // Tracking with a small file: the first listed satellite's set.
        FILE *small = fopen(watched.c_str(), "w");
        fputs("SAT0\n1 00001U 98067A   26332.04031741  .00004674  00000+0  90938-4 0  9991\n"
              "2 00001  51.6312 209.2135 0007395  72.8625 287.3173 15.49639368597150\n",
              small);
        fclose(small);
        forget_elements();
        take_elements(watched.c_str());
        FILE *sat_id = fopen((dir + "/sat-id.dat").c_str(), "r");
        FILE *quiet = fopen("/dev/null", "w");
        open_elements();
        load_elements(sat_id, quiet);
        report_stop();
        fclose(quiet);
        fclose(sat_id);
        // The catalogue arrives, renamed over the file.
        if (link(big.c_str(), link_name.c_str()) != 0 || rename(link_name.c_str(), watched.c_str()) != 0) {
            state.SkipWithError("cannot link the element file");
            break;
        }
        int offset = 0;
        const time_t now = wall_seconds();
        follow_elements(now, &offset);   // seen; read a second later
        long start = monotonic_ns(), frame = start, longest = 0, busiest = 0;
        int done = 0;
        while (!done && frame - start < give_up_ns && !strstr(notice_shown(), "kept")) {
            const long before = monotonic_ns();
            done = follow_elements(now + 1, &offset);
            long end = monotonic_ns();
            if (end - before > busiest)
                busiest = end - before;
            long next = frame + frame_ns > end ? frame + frame_ns : end;
            if (!done) {
                timespec pause = {0, next - end};
                nanosleep(&pause, nullptr);
            }
            if (next - frame > longest)
                longest = next - frame;
            frame = next;
        }
        if (!done || birds != list_entries) {
            state.SkipWithError("the catalogue was not read again");
            break;
        }
        gap_ms = (double)longest / 1e6;
        work_ms = (double)busiest / 1e6;
        reload_ms = (double)(monotonic_ns() - start) / 1e6;
        forget_elements();
    }
    state.counters["largest_gap_ms"] = gap_ms;
    state.counters["longest_look_ms"] = work_ms;
    state.counters["reload_ms"] = reload_ms;
    notice_set(notice_elements, "");
    unlink(watched.c_str());
    rmdir(work.c_str());
    if (!given)
        remove_folder(made);
}

BENCHMARK(BM_ReloadFrameGap)->Iterations(1)->Unit(benchmark::kMillisecond);
