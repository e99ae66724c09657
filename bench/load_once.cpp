// One load of an element file in a process of its own, so that its time and
// peak memory can be measured from outside (tools/bench-load.sh): the
// catalogue's load of FILE for the list LIST, or the file only read, or the
// JSON or XML library's own reading of it, as a reader that wants every
// record's thirteen columns would write it.
//   usage: load_once (load LIST | read | simdjson | pugixml) FILE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/inputs/catalogue.h"
#include "console/inputs/report.h"
#include "bench/library_reads.h"

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "load") == 0) {
        FILE *list = fopen(argv[2], "r"), *keps = fopen(argv[3], "r");
        FILE *quiet = fopen("/dev/null", "w");
        if (!list || !keps || !quiet)
            return 1;
        const char *name = "keps";
        load_catalogue_files(list, 1, &keps, &name, quiet);
        report_stop();
        printf("%d\n", (int)birds);
        return 0;
    }
    if (argc != 3)
        return 2;
    long got = strcmp(argv[1], "read") == 0       ? file_read(argv[2])
               : strcmp(argv[1], "simdjson") == 0 ? simdjson_read(argv[2])
               : strcmp(argv[1], "pugixml") == 0  ? pugixml_read(argv[2])
                                                  : -2;
    printf("%ld\n", got);
    return got < 0;
}
