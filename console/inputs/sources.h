// sources.dat of the data folder: where --update fetches the data folder's
// element files and transponder lists from.  One source a line, '#'
// starting a comment:
//     KIND FILE URL
// the kind `elements` or `transponders`, the file's name in the data folder
// (no slash, no "..", not starting with a dot, not one of the program's
// own files; each named once), and its http or https address.
#pragma once

constexpr int most_sources = 32;
constexpr int source_name_size = 128;
constexpr int source_url_size = 1024;

enum source_kind { source_elements, source_transponders };

struct source {
    source_kind kind;
    char file[source_name_size];
    char url[source_url_size];
};

// Reads sources.dat into `out` (at most most_sources): the number of good
// lines, -1 when the data folder holds no sources.dat.  Each bad line is
// printed on the standard error when `say` is 1, and counted in *bad.
int read_sources(source *out, int *bad, int say);
// The sources of `kind` whose file the data folder holds, in the order of
// sources.dat (its bad lines left out, unsaid): up to `room` into `out`;
// -1 when there is no sources.dat.
int present_sources(source_kind kind, source *out, int room);
