// The table on a simulated clock (--at, --speed): another moment and pace
// for planning and demonstrations.  Row 2 says so from column 35, and the
// keys + and - step the clock a minute forward and back, > and < an hour,
// = back to now at the same speed.  The clock itself is observer/clock's.
#pragma once

// The options' takers: 0 for a value the option cannot take.
int take_at(const char *value);             // a UTC time YYYY-MM-DD HH:MM:SS
int take_speed(const char *value);          // times real time, more than 0 and up to most_speed
int take_live_control(const char *value);   // no value
constexpr double most_speed = 3600;         // an hour a second

// Starts the simulated clock when --at or --speed was given, before
// anything reads the time.
void simulation_start(void);
// Whether the rotator and the radio may be steered: on the real clock, or
// with --live-control.
int simulation_steers(void);
// Row 2 from column 35: "SIMULATED x60" (the speed); nothing on the real clock.
void show_simulated(void);
// A key that steps the simulated clock: 1 when `keycode` was one and the
// clock moved; 0 for any other key, and for every key on the real clock.
int clock_key(int keycode);

void simulated_reset(void);   // back to the state at start, for tests
