// Day count since 1950 January 0.0 UTC and Greenwich sidereal angle.
#pragma once

#include <ctime>

constexpr double sidereal_rate = 6.3003880987;   // Greenwich sidereal angle, rad per day
constexpr double sidereal_1950 = 1.72944494;     // the angle at 1950 Jan 0.0 UTC, rad
constexpr double seconds_per_day = 86400;
constexpr double day_1970 = 7306;   // day count of 1970 Jan 1 0h UTC

// jy: years since 1900 (a value below 10 counts as 1980 to 1989);
// d: day of the year with fraction, 1.0 being January 1 at 0h UTC.
// Leaves the day count since 1950 Jan 0.0 UTC in ds50 and returns the
// Greenwich sidereal angle in radians, reduced by fmod (so negative for a
// negative count).  Exact for jy from 10 to 199 (1910 to 2099).
double thetag(int jy, double d);

// Day count of January 0.0 of year jy (years since 1900, 1970 and later),
// so that a day count less it is the day of the year, 1.0 = Jan 1 0h UTC.
int year_start(int jy);

// Day count of an element set's epoch, from the two epoch year digits as the
// two-line format defines them (57 to 99: 1957 to 1999; 00 to 56: 2000 to
// 2056) and the epoch day.  Calls thetag, so ds50 holds the result as well.
double epoch_days(int epoch_year, double epoch_day);

// The day count since 1950 Jan 0.0 UTC of a clock reading `b`, whole
// seconds since 1970 UTC.
double days_of(time_t b);
// The same of a clock reading with its fraction of a second.
double days_at(timespec t);
