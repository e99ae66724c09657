// The one step from an element set to a position: the only place that knows
// when the orbit model must initialise (iflag).
#pragma once

#include "model/keps.h"

struct sgp4_state;

// One propagation of `set` to `minutes` since its epoch with the model in
// use (propagate), leaving the position, velocity and orbit_error as it
// does.  The model initialises from the set, unless `kept` holds SGP4's
// initialisation of this very set, which it then takes up; under SGP4 the
// initialisation is kept in `kept` afterwards, whether the propagation gave
// a position or not (nullptr: none is taken up or kept).  The next
// propagation of any set initialises afresh (iflag is 1 after it).
void propagate_set(const ElementSet &set, double minutes, sgp4_state *kept);

// A run of propagations of one set, as a search makes them: run_begin takes
// the set (and SGP4's initialisation from `kept` when it was made for this
// set); every run_propagate after it uses the one initialisation, the first
// of the run making it when none was taken up, and keeping it in `kept`;
// run_end ends the run, so that the next propagation initialises afresh.
void run_begin(const ElementSet &set, sgp4_state *kept);
void run_propagate(double minutes);
void run_end(void);

void step_reset(void);   // back to the state at start, for tests
