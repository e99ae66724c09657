// Maidenhead locators: the grid that radio amateurs name their stations by.
// Pairs of characters halve the earth in ever finer squares: a field (two
// letters A to R: 20 degrees of longitude by 10 of latitude), a square (two
// digits: 2 by 1 degrees), a subsquare (two letters A to X: 5 by 2.5
// minutes), an extended square (two digits: 30 by 15 seconds) and its
// subsquare (two letters A to X: 1.25 by 0.625 seconds).  Longitude before
// latitude in each pair; upper or lower case alike.
#pragma once

constexpr int locator_most = 10;    // characters of the finest locator read
constexpr int locator_shown = 6;    // characters of the locator the program writes

// Reads the locator of `length` characters at `text` (it need not end
// there): the middle of its square, degrees north and east, into `lat` and
// `lon`.  Returns nullptr, or what is wrong (a static text naming the
// position of the first bad character, counted from 1, or the length).
const char *locator_read(const char *text, int length, double *lat, double *lon);

// The locator of `locator_shown` characters of the square holding the
// point at `lat` (degrees north, -90 to 90) and `lon` (degrees east, any
// turn), into `out` (locator_shown + 1 bytes): field letters in capitals,
// subsquare letters in small ones, as operators write them.
void locator_of(double lat, double lon, char *out);
