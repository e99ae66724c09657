// libFuzzer target over the loading of "sat-id.dat" and an element file in
// any of its formats (two-line sets, OMM CSV, JSON or XML, told apart by
// content): the input up to its first NUL byte is the list, the rest the
// element file (with no NUL, the whole input is both).  The whole input is
// also read as a transponder file, hand-made or SatNOGS's JSON list (told
// apart by content as well).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "console/inputs/catalogue.h"
#include "console/inputs/transponders.h"
#include "model/constants.h"
#include "model/sgp4.h"

static FILE *stream(const uint8_t *data, size_t size)
{
    // fmemopen wants a buffer of at least one byte.
    return size ? fmemopen(const_cast<uint8_t *>(data), size, "r") : fopen("/dev/null", "r");
}

// The moments each kept set is propagated to, minutes from its epoch: the
// epoch, a day either side, two years either side (the deep-space integrator
// steps through them).
static const double moments[] = {0, 1440, -1440, 1e6, -1e6};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static FILE *quiet = fopen("/dev/null", "w");
    const uint8_t *nul = static_cast<const uint8_t *>(memchr(data, 0, size));
    size_t list_size = nul ? (size_t)(nul - data) : size;
    const uint8_t *keps = nul ? nul + 1 : data;
    size_t keps_size = nul ? size - list_size - 1 : size;

    for (int16_t model : {model_sgp, model_sgp4}) {
        orbit_model = model;
        FILE *sat_id = stream(data, list_size);
        FILE *keps_data = stream(keps, keps_size);
        load_catalogue(sat_id, keps_data, quiet);
        fclose(sat_id);
        fclose(keps_data);
        // The same file read again, as while tracking: the table keeps its
        // satellites, each with the newest of its sets.
        const int16_t before = birds;
        FILE *again = stream(keps, keps_size);
        const char *name = "keps.dat";
        char why[160];
        int bad;
        int updated = reload_catalogue(1, &again, &name, why, sizeof why, &bad);
        fclose(again);
        if (birds != before || updated > 0)
            __builtin_trap();

        // Every kept satellite has a loaded set inside the model's domain and a
        // padded name.
        if (birds < 0 || birds > max_birds)
            __builtin_trap();
        for (int k = 0; k < birds; k++) {
            if (bird[k].id != 0 || strlen(bird[k].name) != name_length)
                __builtin_trap();
            const double elements[] = {element_sets[k].kday,   element_sets[k].xmo,    element_sets[k].xnodeo,
                                       element_sets[k].omegao, element_sets[k].eo,     element_sets[k].xincl,
                                       element_sets[k].xno,    element_sets[k].xndt2o, element_sets[k].xndt6o,
                                       element_sets[k].bstar};
            for (double e : elements)
                if (!std::isfinite(e))
                    __builtin_trap();
            // Radians: the inclination 0 to 180 degrees, the other angles
            // within a turn either way (SGP's short constants a little over).
            const double half_turn = M_PI * (1 + 1e-5);
            if (!(element_sets[k].xincl >= 0 && element_sets[k].xincl <= half_turn))
                __builtin_trap();
            for (double angle : {element_sets[k].xnodeo, element_sets[k].omegao, element_sets[k].xmo})
                if (!(fabs(angle) <= 2 * half_turn))
                    __builtin_trap();
            if (!(element_sets[k].xno > 0) || !(element_sets[k].eo >= 0 && element_sets[k].eo < 1) || !(element_sets[k].kday >= 1 && element_sets[k].kday < 367))
                __builtin_trap();
            if (!(freq[k] >= 0 && freq[k] < 1000000) || !(uplink[k] >= 0 && uplink[k] < 1000000))
                __builtin_trap();
        }
        // Every propagation ends, and gives a finite position at or above the
        // earth's surface or no position with a reason.
        for (int k = 0; k < birds; k++) {
            use_set(k);
            iflag = 1;
            for (double t : moments) {
                propagate(t);
                if (orbit_error < 0 || orbit_error >= error_codes)
                    __builtin_trap();
                if (orbit_error)
                    continue;
                const double state[] = {x, y, z, xdot, ydot, zdot};
                for (double v : state)
                    if (!std::isfinite(v))
                        __builtin_trap();
                if (sqrt(x * x + y * y + z * z) < xkmper * (1 - 1e-9))
                    __builtin_trap();
            }
        }
    }
    orbit_model = model_sgp;

    // Every transponder kept has a downlink, edges in order within the
    // frequencies a list holds, a label, modes hamlib knows and a CTCSS tone.
    transponders_reset();
    FILE *t = stream(data, size);
    int kept = read_transponders(t, "transponders.dat");
    fclose(t);
    if (kept != transponders_kept() || kept < 0 || kept > most_transponders)
        __builtin_trap();
    for (int k = 0; k < kept; k++) {
        const transponder &e = transponder_kept(k);
        const double edges[] = {e.down_low, e.down_high, e.up_low, e.up_high};
        for (double f : edges)
            if (!std::isfinite(f) || f < 0 || f >= 1e12)
                __builtin_trap();
        if (!(e.down_low > 0) || e.down_high < e.down_low || e.up_high < e.up_low || (e.up_low == 0) != (e.up_high == 0))
            __builtin_trap();
        if (!e.label[0] || strlen(e.label) >= sizeof e.label || !(e.tone >= 0 && e.tone <= 300))
            __builtin_trap();
        for (const char *mode : {e.down_mode, e.up_mode})
            if (mode[0] && strcmp(hamlib_mode(mode), mode) != 0)
                __builtin_trap();
        for (const char *c = e.label; *c; c++)
            if (*c <= ' ' || *c >= 127)
                __builtin_trap();
    }
    return 0;
}
