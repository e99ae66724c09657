// Where the program's files are.  The data folder holds sat-id.dat and
// keps.dat: the one --folder names, else the current folder when it holds
// sat-id.dat, else $XDG_CONFIG_HOME/birdwatch (~/.config/birdwatch when the
// variable is unset or empty).  A file the operator names (the station
// file, an element file) is looked for in the current folder, then in the
// data folder, unless its name has a slash.
#pragma once

constexpr int folder_size = 4096;             // a folder's path, its end included
constexpr int path_size = folder_size + 256;  // a folder, a slash and a file name

// The data folder; "" until --folder or choose_folder sets it.
extern char data_folder[folder_size];

// The taker of --folder: 0 for a value that cannot be a folder (empty, or
// too long).
int take_folder(const char *value);
// Forgets the folder --folder gave, for tests.
void forget_folder(void);
// Sets the data folder when --folder did not.  Returns 0, or 1 after
// printing on the standard error that neither the current folder nor the
// configuration folder holds sat-id.dat (the latter named by its path), or
// that the configuration folder cannot be read, and why.
int choose_folder(void);
// A line of the start-up report naming the data folder, when it is not the
// current folder.
void report_folder(void);
// The path of `name` in the data folder, in `path` (`size` bytes); nullptr
// when it does not fit.
const char *data_file(const char *name, char *path, int size);
// Where the file the operator calls `name` is: `name` itself when it has a
// slash or names a file of the current folder, else the data folder's file
// of that name; in `path` (`size` bytes).  nullptr when it does not fit.
const char *find_file(const char *name, char *path, int size);

// The program's state folder, which holds what it keeps of its own between
// runs (the radio's offsets): $XDG_STATE_HOME/birdwatch, or
// ~/.local/state/birdwatch when the variable is unset, empty or relative.
void state_folder(char *out, int size);

// The settings file's path: birdwatch.conf in the configuration folder
// ($XDG_CONFIG_HOME/birdwatch, as above), in `path`; nullptr when it does
// not fit.
const char *settings_path(char *path, int size);

void folder_reset(void);   // back to the state at start, for tests
