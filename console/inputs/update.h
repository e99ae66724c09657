// --update: the files sources.dat names fetched anew, each checked as what
// its kind says before it replaces the old one.  What was fetched when, and
// what the server said of it (its ETag and Last-Modified), is kept in
// fetched.dat of the state folder, with the size and a sum of the file
// written: conditional requests are made only while the file is still that
// one.  An address is asked at most once in two hours unless --force; after
// a 403, 404, 429 or 5xx answer, its host is asked nothing more in the run.
#pragma once

constexpr long update_every_seconds = 2 * 3600;   // CelesTrak's pace, and what it asks of its users

// The takers of --update and --force.
int take_update(const char *);
int take_force(const char *);
// Whether --update was given.
int update_asked(void);
// Fetches the sources of the data folder's sources.dat, saying a line on
// the standard output for each (on a terminal, a progress line first).
// Returns the program's status: 0 when each is new, unchanged or skipped,
// 1 when one failed (its old file stays), 2 without sources.dat or with a
// bad line in it.
int run_update(void);

void update_reset(void);   // back to the state at start, for tests
