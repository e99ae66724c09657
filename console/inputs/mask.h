// The horizon mask's file: --horizon FILE, else horizon.dat of the data
// folder when it is there.  Lines of an azimuth (degrees, 0 to 360) and
// the lowest elevation seen there (degrees, 0 to 90), blanks or a comma
// between them; blank lines and lines beginning with # are passed over.
#pragma once

#include "observer/horizon.h"

// The taker of --horizon: the file's name, looked for as find_file does;
// 0 for an empty one or one too long.
int take_horizon(const char *value);
// Reads the mask into observer/horizon, at start, after the data folder is
// chosen: a bad line is named in the start-up report and left out, and so
// is the report's line that names the mask.  Returns 0, or 1 after saying
// on the standard error that the file --horizon names cannot be opened.
int load_horizon(void);

void mask_reset(void);   // back to the state at start, for tests
