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
    transponder trans[transponders_per_satellite];
    int trans_count;        // 0: sat-id.dat's frequencies
    unsigned trans_serial;  // goes up with every new list of them
};
extern followed_state followed;

constexpr int part_size = 96;   // one device's part of the status line

extern double rotator_step;    // degrees
extern long long radio_step;   // Hz
extern char chosen_label[label_size];   // --transponder: "" the first
// The radio's options: --radio-vfos (the downlink's and the uplink's VFO,
// "" for none), --doppler (the sides corrected), --radio-lo (Hz, each
// side's converter), whether --radio-step was given.
constexpr int vfo_size = 16;
enum doppler_side { doppler_down = 1, doppler_up = 2 };
extern char radio_vfo[2][vfo_size];
extern int doppler_sides;
extern double radio_lo[2];
extern int radio_step_given;
// --offset: the calibration of the first transponder used, Hz.
extern int offset_given;
extern double given_offset[2];

// `now_ms` is monotonic.
void rotator_run(long now_ms);
// The rotator's part of the status line.
void rotator_status(char *out, int size, long now_ms);
// The same shrunk, for a row 17 that cannot hold both devices' parts: where
// the antenna is, "Rot AZ EL", or why that is not known ("Rot: RPRT -11 to
// p"); 0, `out` untouched, when there is nothing to shrink (no read yet, a
// fault of the connection or of a command, which stays whole).
int rotator_brief(char *out, int size, long now_ms);
int rotator_at(double *az, double *el, long now_ms);
void radio_run(long now_ms);
void radio_status(char *out, int size);
int radio_key(int key);

void rotator_reset(void);   // back to the state at start, for tests
void radio_reset(void);     // the same
