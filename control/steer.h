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
// The rotator's part of the status line; `shorter` 1 and 2 (rotator_shortest)
// its forms that keep to their columns beside the radio's: "Rot" and no
// daemon address in a fault ("Rot: no answer, trying again"), then only
// where the antenna is, "Rot AZ EL", or why that is not known ("Rot: RPRT
// -11 to p").
constexpr int rotator_shortest = 2;
void rotator_status(char *out, int size, long now_ms, int shorter);
int rotator_at(double *az, double *el, long now_ms);
// The end: the park is sent when one is asked for; rotator_ended says when
// its answer came, or that there is nothing to wait for.
void rotator_end(void);
int rotator_ended(void);
void radio_run(long now_ms);
// The radio's part of the status line; `shorter` 1 to 3 (radio_shortest)
// its forms that keep to their columns beside the rotator's: without the
// transponder's label (1); the place in the passband without its unit, a
// fault without the daemon's address (2); the place only when it is outside
// the passband (3).
constexpr int radio_no_label = 1, radio_no_unit = 2, radio_shortest = 3;
void radio_status(char *out, int size, int shorter);
int radio_key(int key);

void rotator_reset(void);   // back to the state at start, for tests
void radio_reset(void);     // the same
