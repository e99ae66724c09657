// Choice of the station file.
#pragma once

#include <cstdio>

constexpr int station_size = 80;   // a name of up to 79 characters

extern char station[station_size];
extern FILE *qth;

// Opens the station file named by the first argument, or else asked for on
// the standard input until one opens that begins with a station record.
// Ends the program with status 1 when the input ends first.
void select_station(int argc, char **argv, FILE *in);
