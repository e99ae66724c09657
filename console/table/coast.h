// The land of the world map: Natural Earth's 1:110m land polygons as a
// table made once by tools/make-coast.py (coast.cpp, which says from what
// and how).
#pragma once

// A point of a ring, in hundredths of a degree (east and north positive).
struct coast_point {
    short lon, lat;
};
// The rings: ring r is coast[coast_start[r]] to coast[coast_start[r + 1] - 1],
// closed back to its first point; laid out on the plane of longitude and
// latitude, so that a point is on land where a line along its latitude
// crosses the rings an odd number of times on either side.
extern const int coast_rings;
extern const int coast_points;
extern const int coast_start[];   // coast_rings + 1 entries
extern const coast_point coast[];
