// The rotator's and the radio's logic, under control.cpp: shared within
// control/ only.
#pragma once

#include "control/control.h"

// The followed satellite as control.cpp keeps it.
struct followed_state {
    int index;        // -1: none
    char name[16];
    unsigned serial;  // goes up whenever another satellite is followed
    double downlink, uplink;   // Hz, 0 none
    int where_known, up;
    int no_position;   // the model gave none at the last look
    double at;         // the look's moment, seconds since 1970, UTC
    double az, el, rrate, rrate_change;
    pass_plan plan;
    unsigned plan_serial;   // goes up with every new plan
};
extern followed_state followed;

constexpr int part_size = 96;   // one device's part of the status line

extern double rotator_step;    // degrees
extern long long radio_step;   // Hz

// `now_ms` is monotonic.
void rotator_run(long now_ms);
// The rotator's part of the status line.
void rotator_status(char *out, int size, long now_ms);
int rotator_at(double *az, double *el, long now_ms);
// The end: the park is sent when one is asked for; rotator_ended says when
// its answer came, or that there is nothing to wait for.
void rotator_end(void);
int rotator_ended(void);
void radio_run(long now_ms);
void radio_status(char *out, int size);

void rotator_reset(void);   // back to the state at start, for tests
void radio_reset(void);     // the same
