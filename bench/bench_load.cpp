// Loading the catalogue from a whole-catalogue element file, in each of its
// formats, against just reading that file once, and against the JSON and
// XML libraries' own reading of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "bench_files.h"
#include "bench/library_reads.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"

// The order must match the enum in bench_files.h, because the handles in make_folder and the
// benchmark arguments index this array by it: formats[json] has to be keps.json.
const char *const formats[] = {"keps.dat", "keps.csv", "keps.json", "keps.xml"};

std::string make_folder(int sets)
{
    static char pattern[64];
    // Written anew on each call, since mkdtemp replaces the X's in place and a second call needs
    // them back.
    snprintf(pattern, sizeof pattern, "/tmp/birdwatch-bench-%d-XXXXXX", sets);
    std::string dir = mkdtemp(pattern);
    FILE *f[4];
    for (int k = 0; k < 4; k++)
        f[k] = fopen((dir + "/" + formats[k]).c_str(), "w");
    fprintf(f[csv], "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
                    "ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,ELEMENT_SET_NO,"
                    "REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT\r\n");
    fprintf(f[json], "[");
    fprintf(f[xml], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ndm>\n");
    for (int k = 1; k <= sets; k++) {
        // The two-line format has five columns for the number, so it wraps at 100000: set 100000
        // would get 00000. Below that each set's number is its own k.
        int n = k % 100000;
        // Seven characters and a field of 17 pad the name line to 24 whatever the number.
        fprintf(f[two_line], "OBJECT %-17d\n", k);
        fprintf(f[two_line], "1 %05dU 98067A   26332.04031741  .00004674  00000+0  90938-4 0  9999\n", n);
        fprintf(f[two_line], "2 %05d  51.6312 209.2135 0007395  72.8625 287.3173 15.49639368597158\n", n);
        // The same elements as the two lines, in the header's column order. The epoch
        // 26332.04031741 is day 332, November 28, and 0.04031741 of a day is 3483.424224 seconds,
        // or 00:58:03.424224; the drag term 90938-4 is 0.90938e-4, here 9.0938E-5.
        fprintf(f[csv], "OBJECT %d,1998-067A,2026-11-28T00:58:03.424224,15.49639368,.0007395,51.6312,209.2135,"
                        "72.8625,287.3173,0,U,%d,999,59715,9.0938E-5,4.674E-5,0\r\n", k, n);
        // The comma goes before each record but the first, so none is left hanging before the
        // closing bracket.
        fprintf(f[json],
                "%s{\"CCSDS_OMM_VERS\":\"2.0\",\"COMMENT\":\"GENERATED VIA SPACE-TRACK.ORG API\","
                "\"CREATION_DATE\":\"2026-11-28T06:16:12\",\"ORIGINATOR\":\"18 SPCS\",\"OBJECT_NAME\":\"OBJECT %d\","
                "\"OBJECT_ID\":\"1998-067A\",\"CENTER_NAME\":\"EARTH\",\"REF_FRAME\":\"TEME\",\"TIME_SYSTEM\":\"UTC\","
                "\"MEAN_ELEMENT_THEORY\":\"SGP4\",\"EPOCH\":\"2026-11-28T00:58:03.424224\","
                "\"MEAN_MOTION\":\"15.49639368\",\"ECCENTRICITY\":\"0.00073950\",\"INCLINATION\":\"51.6312\","
                "\"RA_OF_ASC_NODE\":\"209.2135\",\"ARG_OF_PERICENTER\":\"72.8625\",\"MEAN_ANOMALY\":\"287.3173\","
                "\"EPHEMERIS_TYPE\":\"0\",\"CLASSIFICATION_TYPE\":\"U\",\"NORAD_CAT_ID\":\"%d\","
                "\"ELEMENT_SET_NO\":\"999\",\"REV_AT_EPOCH\":\"59715\",\"BSTAR\":\"0.00009093800000\","
                "\"MEAN_MOTION_DOT\":\"0.00004674\",\"MEAN_MOTION_DDOT\":\"0.0000000000000\"}\n",
                k > 1 ? "," : "", k, n);
        fprintf(f[xml],
                "<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\"><header><CREATION_DATE/><ORIGINATOR/></header><body>"
                "<segment><metadata><OBJECT_NAME>OBJECT %d</OBJECT_NAME><OBJECT_ID>1998-067A</OBJECT_ID>"
                "<CENTER_NAME>EARTH</CENTER_NAME><REF_FRAME>TEME</REF_FRAME><TIME_SYSTEM>UTC</TIME_SYSTEM>"
                "<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY></metadata><data><meanElements>"
                "<EPOCH>2026-11-28T00:58:03.424224</EPOCH><MEAN_MOTION>15.49639368</MEAN_MOTION>"
                "<ECCENTRICITY>.0007395</ECCENTRICITY><INCLINATION>51.6312</INCLINATION>"
                "<RA_OF_ASC_NODE>209.2135</RA_OF_ASC_NODE><ARG_OF_PERICENTER>72.8625</ARG_OF_PERICENTER>"
                "<MEAN_ANOMALY>287.3173</MEAN_ANOMALY></meanElements><tleParameters>"
                "<EPHEMERIS_TYPE>0</EPHEMERIS_TYPE><CLASSIFICATION_TYPE>U</CLASSIFICATION_TYPE>"
                "<NORAD_CAT_ID>%d</NORAD_CAT_ID><ELEMENT_SET_NO>999</ELEMENT_SET_NO><REV_AT_EPOCH>59715</REV_AT_EPOCH>"
                "<BSTAR>9.0938E-5</BSTAR><MEAN_MOTION_DOT>4.674E-5</MEAN_MOTION_DOT>"
                "<MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT></tleParameters></data></segment></body></omm>\n",
                k, n);
    }
    fprintf(f[json], "]\n");
    fprintf(f[xml], "</ndm>\n");
    for (FILE *file : f)
        fclose(file);
    // The listed numbers run evenly from the first set to the last: with 30,000 sets, k = 0 gives
    // 1, k = 1 gives 1 + 29999 / 249 = 121 and k = 249 gives 30000. They match the element files
    // only while sets stays below 100000, where the numbers there wrap.
    FILE *list = fopen((dir + "/sat-id.dat").c_str(), "w");
    for (int k = 0; k < bench_listed; k++)
        fprintf(list, "SAT%d %d 145.8\n", k, 1 + (int)((long)k * (sets - 1) / (bench_listed - 1)));
    fclose(list);
    return dir;
}

void remove_folder(const std::string &dir)
{
    // The files go first because rmdir removes only an empty folder; a new file in make_folder
    // needs its unlink here.
    for (const char *f : formats)
        unlink((dir + "/" + f).c_str());
    unlink((dir + "/sat-id.dat").c_str());
    rmdir(dir.c_str());
}

// The floor for the two-line loads: the folder is made outside the timed loop, while opening,
// reading and closing the file are inside it.
static void BM_ReadFileOnce(benchmark::State &state)
{
    std::string dir = make_folder((int)state.range(0));
    char line[80];
    long bytes = 0;
    for (auto _ : state) {
        FILE *keps = fopen((dir + "/keps.dat").c_str(), "r");
        // The element lines are 69 characters and a newline, so each fits in the 78 that fgets
        // takes here and costs one call.
        while (fgets(line, 79, keps))
            benchmark::DoNotOptimize(line[0]);
        // At the end of the file the position is its size; it has to be taken before fclose.
        bytes = ftell(keps);
        fclose(keps);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    remove_folder(dir);
}

// Loading the catalogue from the file of format range(1).
static void BM_LoadCatalogue(benchmark::State &state)
{
    std::string dir = make_folder((int)state.range(0));
    const char *name = formats[state.range(1)];
    state.SetLabel(name);
    FILE *quiet = fopen("/dev/null", "w");
    long bytes = 0;
    for (auto _ : state) {
        FILE *sat_id = fopen((dir + "/sat-id.dat").c_str(), "r");
        FILE *keps = fopen((dir + "/" + name).c_str(), "r");
        // One element file is passed as arrays of one, by the addresses of its stream and its
        // name.
        load_catalogue_files(sat_id, 1, &keps, &name, quiet);
        bytes = ftell(keps);
        fclose(sat_id);
        fclose(keps);
    }
    // A load that dropped satellites would give a time for less work, so the count left by the
    // last load is checked. There is no return here: the clean-up below must still run.
    if (birds != bench_listed)
        state.SkipWithError("not every listed satellite was loaded");
    state.SetBytesProcessed(state.iterations() * bytes);
    report_stop();
    fclose(quiet);
    remove_folder(dir);
}

// The library's own reading of the same JSON or XML file, read into memory
// first as the loader reads it: simdjson's on-demand parse of every
// record's columns, pugixml's minimal parse.
static void BM_LibraryParse(benchmark::State &state)
{
    std::string dir = make_folder((int)state.range(0));
    const char *name = formats[state.range(1)];
    state.SetLabel(name);
    const std::string path = dir + "/" + name;
    // Any format but json goes to pugixml, so only json and xml may be registered for this
    // benchmark.
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(1) == json ? simdjson_read(path.c_str()) : pugixml_read(path.c_str()));
    remove_folder(dir);
}

// The sizes are those of the two-line loads below, so each load has a plain read of the same file
// to set against it.
BENCHMARK(BM_ReadFileOnce)->Arg(10000)->Arg(30000)->Arg(90000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCatalogue)
    ->Args({10000, two_line})
    ->Args({30000, two_line})
    ->Args({90000, two_line})
    ->Args({30000, csv})
    ->Args({30000, json})
    ->Args({30000, xml})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryParse)->Args({30000, json})->Args({30000, xml})->Unit(benchmark::kMillisecond);
