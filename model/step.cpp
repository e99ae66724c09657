#include "model/step.h"

#include "model/constants.h"
#include "model/sgp4.h"

void propagate_set(const ElementSet &set, double minutes, sgp4_state *kept)
{
    set_into_state(set);
    iflag = 1;
    const int keeps = kept && orbit_model == model_sgp4;
    // SGP initialises for every computation; SGP4 takes up where it left
    // this set, which is faster, above all in deep space.
    if (keeps)
        sgp4_resume(kept);
    propagate(minutes);
    if (keeps)
        sgp4_keep(kept);
    iflag = 1;
}

static sgp4_state *run_kept;
static int run_keeps;   // the run's first propagation initialises: keep it

void run_begin(const ElementSet &set, sgp4_state *kept)
{
    set_into_state(set);
    iflag = 1;   // one initialisation for the whole run
    run_kept = kept;
    run_keeps = kept && orbit_model == model_sgp4 && !sgp4_resume(kept);
}

void run_propagate(double minutes)
{
    propagate(minutes);
    if (run_keeps) {
        sgp4_keep(run_kept);
        run_keeps = 0;
    }
}

void run_end(void)
{
    iflag = 1;
    run_keeps = 0;
}

void step_reset(void)
{
    run_kept = nullptr;
    run_keeps = 0;
}
