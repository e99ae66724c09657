/*
 * Keeps the single record of the satellite being followed and hands the frame's calls on to the
 * rotator, radio and link code. The option takers store settings; control_follow, control_where,
 * control_pass and control_transponders fill `followed`, whose serials rise when its parts are
 * replaced. control_step runs both devices against the current time, and control_serve calls it
 * again when a socket has news. A new satellite must go through control_follow before its
 * transponders are given, because following another one empties the list.
 */
#include "control/control.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include <poll.h>

#include "control/link.h"
#include "control/offsets.h"
#include "control/pointing.h"
#include "control/steer.h"
#include "observer/clock.h"

constexpr int status_size = 2 * part_size + 4;
constexpr double default_rotator_step = 2;     // degrees
constexpr long long default_radio_step = 10;   // Hz
constexpr double max_rotator_step = 90;        // degrees: more would never steer
constexpr long long max_radio_step = 1000000;  // Hz
constexpr int status_width = 80;               // row 17's columns
constexpr int radio_column = 39;               // where the radio's part starts beside the rotator's
constexpr int rotator_room = radio_column - 3; // the rotator's columns, two left blank before the radio's
// Both end columns count: 39 to 80 makes 80 - 39 + 1 = 42, beside the rotator's 36 and two blanks.
constexpr int radio_room = status_width - radio_column + 1;
constexpr double highest_lo_mhz = 1e6;         // as sat-id.dat's frequencies

followed_state followed = {-1, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, 0, {}, 0, 0};
double rotator_step = default_rotator_step;
long long radio_step = default_radio_step;
char chosen_label[label_size];

static char status[status_size];

int take_rotator(const char *value)
{
    return link_address(link_rotator, value);
}

int take_radio(const char *value)
{
    return link_address(link_radio, value);
}

int take_rotator_step(const char *value)
{
    double v;
    // Written as !(v > 0) so that a NaN is refused along with zero and negatives; 90 itself is
    // accepted.
    if (!number_of(value, &v) || !(v > 0) || v > max_rotator_step)
        return 0;
    rotator_step = v;
    return 1;
}

int take_radio_step(const char *value)
{
    double v;
    // The limits are tested before the cast, so a huge number never reaches it. Only whole hertz
    // pass: 2.5 would be cast to 2, which differs, and is refused.
    if (!number_of(value, &v) || v < 1 || v > (double)max_radio_step || v != (double)(long long)v)
        return 0;
    radio_step = (long long)v;
    // Set even when the value equals the default, so a step of 10 given by hand still counts as
    // given.
    radio_step_given = 1;
    return 1;
}

// "A,B" into its two parts of `size` bytes: 0 unless both are there.
static int pair_of(const char *value, char *a, char *b, int size)
{
    const char *comma = strchr(value, ',');
    // Exactly one comma, something on both sides, and each part short enough to leave room for its
    // NUL: "A,", ",B" and "A,B,C" are refused.
    if (!comma || strchr(comma + 1, ',') || comma == value || !comma[1] || comma - value >= size ||
        (int)strlen(comma + 1) >= size)
        return 0;
    snprintf(a, (size_t)size, "%.*s", (int)(comma - value), value);
    snprintf(b, (size_t)size, "%s", comma + 1);
    return 1;
}

int take_radio_vfos(const char *value)
{
    char down[vfo_size], up[vfo_size];
    // The parts go to locals first, so a refused value leaves radio_vfo as it was.
    if (!pair_of(value, down, up, vfo_size) || strcmp(down, up) == 0 || strchr(value, ' '))
        return 0;
    snprintf(radio_vfo[0], vfo_size, "%s", down);
    snprintf(radio_vfo[1], vfo_size, "%s", up);
    return 1;
}

int take_doppler(const char *value)
{
    static const struct {
        const char *name;
        int sides;
    } choices[] = {{"both", doppler_down | doppler_up}, {"down", doppler_down}, {"up", doppler_up}, {"none", 0}};
    for (const auto &c : choices)
        if (strcmp(value, c.name) == 0) {
            doppler_sides = c.sides;
            return 1;
        }
    // An unknown word changes nothing, whereas "none" is a valid choice that clears both sides.
    return 0;
}

int take_radio_lo(const char *value)
{
    char down[32], up[32];
    double lo[2];
    if (!pair_of(value, down, up, sizeof down) || !number_of(down, &lo[0]) || !number_of(up, &lo[1]))
        return 0;
    for (int k = 0; k < 2; k++) {
        if (!(lo[k] >= 0) || lo[k] >= highest_lo_mhz)
            return 0;
        // From MHz to Hz: 9750 is kept as 9.75e9.
        radio_lo[k] = lo[k] * 1e6;
    }
    return 1;
}

int take_transponder(const char *value)
{
    // A label that would not fit with its NUL is refused rather than cut, so 15 characters is the
    // longest.
    if (!value[0] || strlen(value) >= sizeof chosen_label || strchr(value, ' '))
        return 0;
    snprintf(chosen_label, sizeof chosen_label, "%s", value);
    return 1;
}

int take_offset(const char *value)
{
    constexpr double largest_offset = 1e6;   // Hz: more is no calibration
    char down[32], up[32];
    double hz[2];
    if (!pair_of(value, down, up, sizeof down) || !number_of(down, &hz[0]) || !number_of(up, &hz[1]))
        return 0;
    for (int k = 0; k < 2; k++) {
        if (!(fabs(hz[k]) <= largest_offset))
            return 0;
        given_offset[k] = hz[k];
    }
    // "0,0" counts as given too, which the two values alone could not show.
    offset_given = 1;
    return 1;
}

void control_state(const char *folder)
{
    offsets_open(folder);
}

int control_used(void)
{
    return link_used(link_rotator) || link_used(link_radio);
}

void control_drop(void)
{
    link_reset();
}

void control_follow(int index, const char *name, double downlink, double uplink)
{
    // Cut to the stored size before comparing, so that a long name still matches its own stored
    // form. A null name is taken as "".
    char trimmed[sizeof followed.name];
    snprintf(trimmed, sizeof trimmed, "%s", name ? name : "");
    // Trailing padding is no part of the name: "AO-7  " and "AO-7" are the same satellite.
    for (int k = (int)strlen(trimmed) - 1; k >= 0 && trimmed[k] == ' '; k--)
        trimmed[k] = '\0';
    followed.downlink = downlink;
    followed.uplink = uplink;
    // The same satellite at another index (a catalogue read again) is
    // followed on as it was.
    int same = (index < 0) == (followed.index < 0) && strcmp(trimmed, followed.name) == 0;
    // Stored only now because `same` needed the old index. The index and the frequencies are
    // updated even when the rest is kept.
    followed.index = index;
    if (same)
        return;
    snprintf(followed.name, sizeof followed.name, "%s", trimmed);
    // The old satellite's position, pass and transponders must not be taken for the new one's.
    followed.where_known = 0;
    followed.no_position = 0;
    followed.plan.known = 0;
    followed.trans_count = 0;
    followed.trans_serial++;
    followed.serial++;
    followed.plan_serial++;
}

// Compared field by field, as a memcmp would also see padding and the bytes after each string's
// NUL. Frequencies must be exactly equal.
static int same_transponder(const transponder &a, const transponder &b)
{
    return strcmp(a.label, b.label) == 0 && a.down_low == b.down_low && a.down_high == b.down_high &&
           a.up_low == b.up_low && a.up_high == b.up_high && a.inverting == b.inverting &&
           strcmp(a.down_mode, b.down_mode) == 0 && strcmp(a.up_mode, b.up_mode) == 0 && a.tone == b.tone;
}

void control_transponders(const transponder *list, int count)
{
    // Capped before the comparison, so a list of ten, kept as eight, is still found the same when
    // it comes again.
    if (count > transponders_per_satellite)
        count = transponders_per_satellite;
    // The same list again (a catalogue read again): the one in use stays.
    int same = count == followed.trans_count;
    for (int k = 0; same && k < count; k++)
        same = same_transponder(list[k], followed.trans[k]);
    if (same)
        return;
    memcpy(followed.trans, list, sizeof *list * (size_t)count);
    followed.trans_count = count;
    followed.trans_serial++;
}

int control_key(int key)
{
    // Without a radio the key is not taken, and radio_key is not asked.
    return link_used(link_radio) && radio_key(key);
}

void control_where(const control_look &look)
{
    followed.at = look.at;
    followed.up = look.up != 0;
    followed.az = look.az;
    followed.el = look.el;
    followed.rrate = look.rrate;
    followed.rrate_change = look.rrate_change;
    followed.where_known = 1;
    followed.no_position = 0;
}

void control_no_position(void)
{
    followed.where_known = 0;
    // With index -1 no satellite lacks a position, so the flag stays 0.
    followed.no_position = followed.index >= 0;
}

void control_pass(const pass_plan *plan)
{
    followed.plan = *plan;
    if (followed.plan.samples > pass_samples)
        followed.plan.samples = pass_samples;
    // Unlike the transponders' serial, this one rises at every call, even for an identical plan.
    followed.plan_serial++;
}

void control_step(void)
{
    long now = monotonic_ms();
    rotator_run(now);
    radio_run(now);
}

// The text is in a static buffer that the next call overwrites.
const char *control_status(void)
{
    char rotator[part_size] = "", radio[part_size] = "";
    long now = monotonic_ms();
    if (link_used(link_rotator))
        rotator_status(rotator, sizeof rotator, now, 0);
    if (link_used(link_radio))
        radio_status(radio, sizeof radio, 0);
    // With one part empty the columns do not matter: the other is shown whole from the left.
    if (!rotator[0] || !radio[0]) {
        snprintf(status, sizeof status, "%s%s", rotator, radio);
        return status;
    }
    // Both: each device keeps to its own columns, the radio's from column
    // 39 so that it stays put as the rotator's changes; a part too long for
    // its columns takes a shorter form, and is cut only if the shortest is.
    for (int shorter = 1; shorter <= rotator_shortest && (int)strlen(rotator) > rotator_room; shorter++)
        rotator_status(rotator, sizeof rotator, now, shorter);
    for (int shorter = 1; shorter <= radio_shortest && (int)strlen(radio) > radio_room; shorter++)
        radio_status(radio, sizeof radio, shorter);
    // The rotator's part is cut at 36 and padded to 38, the radio's cut at 42: 80 columns at most.
    snprintf(status, sizeof status, "%-*.*s%.*s", radio_column - 1, rotator_room, rotator, radio_room, radio);
    return status;
}

// Starts the rotator's ending and keeps serving the links until it is done or wait_ms has passed,
// blocking meanwhile. The connections are closed either way.
void control_end(long wait_ms)
{
    long now = monotonic_ms(), until = now + wait_ms;
    rotator_end();
    while (!rotator_ended() && now < until) {
        rotator_run(now);
        // Checked again before the poll, which could otherwise wait out the remaining time for
        // nothing.
        if (rotator_ended())
            break;
        struct pollfd fds[links];
        int n = link_fill(fds, links);
        poll(fds, (nfds_t)n, (int)(until - now));
        link_serve(fds, n);
        // Read afresh so that the deadline holds even when poll keeps returning early.
        now = monotonic_ms();
    }
    link_close_all();
}

void control_close(void)
{
    link_close_all();
}

int control_followed(void)
{
    return followed.index;
}

int control_rotator_at(double *az, double *el)
{
    return rotator_at(az, el, monotonic_ms());
}

int control_fill(struct pollfd *fds, int room)
{
    return link_fill(fds, room);
}

void control_serve(const struct pollfd *fds, int count)
{
    link_serve(fds, count);
    // An answer, a connection made or lost: the next command goes now, not
    // at the next frame, so that a read of the dial and the retune after it
    // follow each other closely.
    for (int k = 0; k < count; k++)
        if (fds[k].revents != 0) {
            // One step runs both devices, so the first descriptor with news is enough.
            control_step();
            return;
        }
}

void control_reset(void)
{
    followed = {};
    // Zeroing leaves index 0, which counts as a satellite; none is -1.
    followed.index = -1;
    rotator_step = default_rotator_step;
    radio_step = default_radio_step;
    memset(chosen_label, 0, sizeof chosen_label);
    memset(status, 0, sizeof status);
}
