// The command line, read as every GNU program reads its own: options
// anywhere, long ones as --name VALUE or --name=VALUE, short ones as -m
// VALUE, and "--" ending them.  Every option is one entry of the table in
// options.cpp; the values live with the modules that use them.
#pragma once

// The station file named on the command line; nullptr when none was.
extern const char *station_arg;
// With --passes, every station named (station files or locators), the
// first of them station_arg.
extern const char *station_args[];
extern int station_count;

// Reads the command line.  Returns -1 when the program goes on; otherwise
// the status to exit with, the message already printed: 0 after --help or
// --version, 2 after a usage error (an unknown option, a missing value, a
// value the option cannot take, a second station file when not listing
// passes, --mutual without the pass list of two or more stations).
int parse_options(int argc, char **argv);
// After parse_options: unless --no-config was given, the settings file
// (folder.h's settings_path), one long option a line with its value ("model
// sgp4"; a flag alone: "bell"), # beginning a comment; a line whose option
// the command line gave is passed over, and so is a locator when the
// command line names a station file.  -1 when the program goes on (also
// when there is no such file); 2 after a line that names no setting or
// gives a value it cannot take, said with the file and line; 1 when the
// file is there but cannot be read.
int read_settings(void);
// The checks that need the catalogue, after it is loaded: -1 when the
// program goes on, else 2, the message printed (a --follow name that is not
// one of its satellites).
int check_late_options(void);

void options_reset(void);   // back to the state at start, for tests
