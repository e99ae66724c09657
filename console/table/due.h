// Satellites in order of a moment each: the one whose moment comes first
// found at once, however long the list, so that a step between frames looks
// only at the satellites whose moment has come (a rise, a set, a search
// due) instead of at every satellite.
#pragma once

#include <ctime>
#include <vector>

// A binary heap of satellite indices by their moments (seconds since 1970,
// UTC), each satellite in it at most once.  Sized once, after a load
// (due_size); every other function leaves its memory as it is.
struct due_list {
    std::vector<int> heap;      // satellite indices, the first due at 0
    std::vector<int> place;     // of each satellite its place in heap, -1 when not in it
    std::vector<time_t> at;     // of each satellite its moment
    int count;
};

// Empty, with room for satellites 0 to room - 1.
void due_size(due_list &d, int room);
// Empty, its room kept.
void due_clear(due_list &d);
// Satellite i is due at t: put in, or moved when it is in.
void due_set(due_list &d, int i, time_t t);
// Satellite i taken out, if it is in.
void due_drop(due_list &d, int i);
// The satellite due first (of equal moments the lowest index), -1 when none
// is in; and its moment.
int due_first(const due_list &d);
time_t due_first_at(const due_list &d);
// Whether satellite i is in.
int due_holds(const due_list &d, int i);
