#include "control/plan.h"

#include <cmath>

constexpr double full_turn = 360;   // degrees
constexpr double half_turn = 180;

// The ways a pass can be flown, as the over-the-top flag of each sample.
enum flight { plain_flight, whole_flip, flip_after_top, flip_before_top, flights };

static int flipped_at(int way, int k, int highest)
{
    static const signed char before[flights] = {0, 1, 0, 1};   // samples up to the highest point
    static const signed char after[flights] = {0, 1, 1, 0};
    return k <= highest ? before[way] : after[way];
}

static double within_turn(double az)
{
    double a = fmod(az, full_turn);
    return a < 0 ? a + full_turn : a;
}

// One way of flying the pass, with its azimuths unwound (each the short way
// from the one before) and their span.
struct unwound {
    double az[pass_samples];
    double el[pass_samples];   // as pointed: over 90 when over the top
    double low, high;
    double largest_move;       // degrees, the largest between two samples, of either axis
};

static void unwind(const pass_plan &pass, int n, int way, int highest, unwound *u)
{
    u->largest_move = 0;
    for (int k = 0; k < n; k++) {
        double a = pass.az[k], e = pass.el[k];
        if (flipped_at(way, k, highest)) {
            a = within_turn(a + half_turn);
            e = half_turn - e;
        }
        u->el[k] = e;
        if (k == 0) {
            u->az[0] = a;
            u->low = u->high = a;
            continue;
        }
        u->az[k] = u->az[k - 1] + remainder(a - u->az[k - 1], full_turn);
        u->low = fmin(u->low, u->az[k]);
        u->high = fmax(u->high, u->az[k]);
        u->largest_move = fmax(u->largest_move, fmax(fabs(u->az[k] - u->az[k - 1]), fabs(e - u->el[k - 1])));
    }
}

// The whole turns that bring low..high within the limits, nearest `antenna`
// at `start`: 1 with them, 0 when no number of turns does.
static int turns_within(double low, double high, double start, const rotator_limits &limits, double antenna,
                        double *turns)
{
    double first = ceil((limits.min_az - low) / full_turn), last = floor((limits.max_az - high) / full_turn);
    if (first > last)
        return 0;
    double best = first;
    for (double m = first + 1; m <= last; m++)
        if (fabs(start + m * full_turn - antenna) < fabs(start + best * full_turn - antenna))
            best = m;
    *turns = best;
    return 1;
}

static void take_way(int n, int way, int highest, const unwound &u, double turns,
                     rotator_plan *plan)
{
    for (int k = 0; k < n; k++) {
        plan->az[k] = u.az[k] + turns * full_turn;
        plan->over_top[k] = (signed char)flipped_at(way, k, highest);
    }
}

void plan_pass(const pass_plan &pass, const rotator_limits &limits, int az_only, double antenna,
               rotator_plan *plan)
{
    plan->samples = 0;
    plan->az_only = az_only;
    plan->unwinds = -1;
    plan->unwind_at = 0;
    const int n = pass.known ? (pass.samples < pass_samples ? pass.samples : pass_samples) : 0;
    if (n < 1)
        return;
    plan->samples = n;
    int highest = 0;
    for (int k = 1; k < n; k++)
        if (pass.el[k] > pass.el[highest])
            highest = k;
    // Over the top only where the rotator reaches it; an azimuth-only one
    // has no elevation to flip.
    const int ways = !az_only && limits.max_el >= half_turn ? flights : 1;
    static unwound u[flights], tried;   // filled before read
    static int turn_at[flights];         // the sample after which the flip starts or ends
    constexpr double near_top = 10;      // degrees below the highest point a flip may come at
    int best = -1;
    double best_turns = 0;
    for (int w = 0; w < ways; w++) {
        // A flip from or up to the highest point comes where it moves the
        // antenna least, near that point: the sample highest up need not be
        // where the sampled sweep past the zenith is halfway.
        turn_at[w] = highest;
        unwind(pass, n, w, highest, &u[w]);
        for (int j = 0; w >= flip_after_top && j < n; j++) {
            if (pass.el[j] < pass.el[highest] - near_top || j == highest)
                continue;
            unwind(pass, n, w, j, &tried);
            if (tried.largest_move < u[w].largest_move) {
                u[w] = tried;
                turn_at[w] = j;
            }
        }
        double turns;
        if (!turns_within(u[w].low, u[w].high, u[w].az[0], limits, antenna, &turns))
            continue;
        // A smaller largest move wins; on a tie (to a tenth of a degree),
        // the earlier way, then the rise nearer the antenna.
        double start = u[w].az[0] + turns * full_turn;
        if (best < 0 || u[w].largest_move < u[best].largest_move - 0.1 ||
            (fabs(u[w].largest_move - u[best].largest_move) <= 0.1 &&
             fabs(start - antenna) < fabs(u[best].az[0] + best_turns * full_turn - antenna) - 0.1)) {
            best = w;
            best_turns = turns;
        }
    }
    if (best >= 0) {
        take_way(n, best, turn_at[best], u[best], best_turns, plan);
        return;
    }
    // No way fits whole: it turns round once, between samples j - 1 and j,
    // where the satellite stands lowest, each part on turns of its own.
    int unwind_way = -1, unwind_k = -1;
    double lowest = 0, turns_before = 0, turns_after = 0;
    for (int w = 0; w < ways; w++)
        for (int j = 1; j < n; j++) {
            double low = u[w].az[0], high = low, tb, ta;
            for (int k = 1; k < j; k++) {
                low = fmin(low, u[w].az[k]);
                high = fmax(high, u[w].az[k]);
            }
            if (!turns_within(low, high, u[w].az[0], limits, antenna, &tb))
                continue;
            low = high = u[w].az[j];
            for (int k = j + 1; k < n; k++) {
                low = fmin(low, u[w].az[k]);
                high = fmax(high, u[w].az[k]);
            }
            // The part after the turn starts where the part before ends.
            if (!turns_within(low, high, u[w].az[j], limits, u[w].az[j - 1] + tb * full_turn, &ta))
                continue;
            double e = fmin(pass.el[j - 1], pass.el[j]);
            if (unwind_way < 0 || e < lowest) {
                unwind_way = w;
                unwind_k = j;
                lowest = e;
                turns_before = tb;
                turns_after = ta;
            }
        }
    if (unwind_way >= 0) {
        take_way(n, unwind_way, turn_at[unwind_way], u[unwind_way], turns_before, plan);
        for (int k = unwind_k; k < n; k++)
            plan->az[k] = u[unwind_way].az[k] + turns_after * full_turn;
        plan->unwinds = unwind_k;
        plan->unwind_at = pass.rise + (pass.set - pass.rise) * unwind_k / (pass_samples - 1);
        return;
    }
    // A pass longer than any such choice (a day of a satellite that never
    // sets): each sample within the limits, nearest the one before.
    double at = antenna;
    for (int k = 0; k < n; k++) {
        at = azimuth_within(pass.az[k], limits, at);
        plan->az[k] = at;
        plan->over_top[k] = 0;
    }
}

int plan_sample(const pass_plan &pass, const rotator_plan &plan, double t)
{
    if (plan.samples < 1)
        return 0;
    double span = pass.set - pass.rise;
    double k = span > 0 ? round((t - pass.rise) / span * (pass_samples - 1)) : 0;
    if (!(k > 0))
        return 0;
    return k >= plan.samples - 1 ? plan.samples - 1 : (int)k;
}

void plan_point(const rotator_plan &plan, int k, const rotator_limits &limits, double floor, double az, double el,
                double near, double *send_az, double *send_el)
{
    double e = el < floor ? floor : el;
    double a = az;
    if (plan.samples > 0 && plan.over_top[k])
        flip_point(&a, &e);
    *send_az = azimuth_within(a, limits, plan.samples > 0 ? plan.az[k] : near);
    *send_el = plan.az_only ? 0 : elevation_within(e, limits);
}
