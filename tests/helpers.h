// Small helpers shared by the tests.
#pragma once

#include <cstdio>
#include <string>

// A stream reading `text` (kept alive by the caller).
FILE *text_stream(const std::string &text);

// A fresh folder under the system's temporary folder, removed by ~temp_dir.
struct temp_dir {
    std::string path;
    temp_dir();
    ~temp_dir();
    std::string file(const std::string &name) const { return path + "/" + name; }
    void write(const std::string &name, const std::string &text) const;
};
std::string read_file(const std::string &path);
// Loads the catalogue from a satellite list and an element file given as
// their texts, with no start-up report.
void load_texts(const std::string &list, const std::string &keps);
// Loads the catalogue of the element file `sets` under a list of n
// satellites named T0, T1, ... numbered 90001 on, the report unseen.
void load_numbered(const std::string &sets, int n);

// A port of 127.0.0.1 that nothing listens on: one the system just gave
// out and took back (a connection to it is refused).
int freed_port(void);

// An element line with its checksum in column 69 (cut or padded to 68 first).
std::string with_checksum(std::string line);

// Two-line element sets: the ISS set of the example data, with the
// catalogue number (5 characters) and epoch day replaced when asked.
std::string iss_line1(const std::string &number = "25544", const std::string &epoch = "26332.04031741");
std::string iss_line2(const std::string &number = "25544");
std::string iss_set(const std::string &number = "25544", const std::string &epoch = "26332.04031741");

// The two lines of a set with its epoch at `epoch` (seconds since 1970,
// UTC): angles in degrees, eccentricity, mean motion in revolutions per day;
// no drag.
std::string made_set(int number, double epoch, double incl, double raan, double ecc, double argp,
                     double anomaly, double motion);
// A circular set whose satellite stands over geocentric latitude `lat` and
// longitude `lon` (degrees) at its epoch, on an orbit of inclination `incl`
// (more than |lat|), northbound.
std::string set_over(int number, double epoch, double lat, double lon, double incl, double motion);
// The Greenwich sidereal angle (degrees) at `unix_time`, by the program's
// own formula.
double sidereal_degrees(double unix_time);
// A geostationary set standing over longitude `lon` at its epoch.
std::string geo_set(int number, double epoch, double lon);
