// The command line, read as every GNU program reads its own: options
// anywhere, long ones as --name VALUE or --name=VALUE, short ones as -m
// VALUE, and "--" ending them.  Every option is one entry of the table in
// options.cpp; the values live with the modules that use them.
#pragma once

// The station file named on the command line; nullptr when none was.
extern const char *station_arg;

// Reads the command line.  Returns -1 when the program goes on; otherwise
// the status to exit with, the message already printed: 0 after --help or
// --version, 2 after a usage error (an unknown option, a missing value, a
// value the option cannot take, a second station file).
int parse_options(int argc, char **argv);
// The checks that need the catalogue, after it is loaded: -1 when the
// program goes on, else 2, the message printed (a --follow name that is not
// one of its satellites).
int check_late_options(void);

void options_reset(void);   // back to the state at start, for tests
