// The benchmarks' element files: whole catalogues made in a folder of their own.
#pragma once

#include <string>

// The same sets in every format: the example ISS set under `sets` numbers.
extern const char *const formats[4];
enum { two_line, csv, json, xml };

// A folder with `sets` element sets in each format (a name line and two
// lines each, about 6 MB for 30,000 as two lines; 5, 14 and 25 MB as CSV,
// JSON and XML) and a list of bench_listed satellites spread through the
// file.
constexpr int bench_listed = 250;
std::string make_folder(int sets);
void remove_folder(const std::string &dir);
