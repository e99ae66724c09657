// The radio: its receiver follows the Doppler shift of the followed
// satellite's downlink, and its transmitter the uplink, up or not, so that
// it is ready at the rise.  Through a linear transponder the uplink follows
// the operator's tuning of the downlink (or the downlink that of the
// uplink), so that they hear their own signal at one spot through the pass.
// The transmitter is either the radio's split VFO B, as sat-id.dat's
// frequencies have it, or a receiver of its own (--radio-vfos).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/link.h"
#include "control/offsets.h"
#include "control/pointing.h"
#include "control/steer.h"
#include "observer/clock.h"
#include "observer/doppler.h"

constexpr long read_every_ms = 1000;  // each dial read this often
constexpr long dial_fresh_ms = 100;   // a read this recent stands for the dial now
constexpr int command_size = 64;
constexpr int recent_sent = 4;        // values sent that a lagging radio may still show
constexpr double offset_key_hz = 50;  // what [ ] { } move an offset by
// Seconds: a look is carried forward to the moment of sending by at most
// this; the next frame's look comes within 40 ms, so that only a frame held
// up (or a clock stepped) reaches it.
constexpr double longest_lead_s = 1;
// Hz: a read-back outside 0..this is no frequency a radio holds (a daemon
// gone wrong), not a turn of the dial; it also keeps the cast to whole Hz
// and the offset's sums within a long long.
constexpr double highest_hz = 1e12;

// The retune threshold and the shortest interval between two frequencies
// sent, by mode.  SSB and CW are heard off by a few tens of Hz, so they
// are held within 20 Hz, four times a second (the Doppler shift of a low
// pass at 435 MHz moves by up to about 150 Hz a second).  An FM receiver
// hears a channel a few kHz wide: 500 Hz once a second spares the radio
// three commands in four.  A mode unset keeps --radio-step's, four times a
// second.  --radio-step, when given, holds for every mode.
static const struct {
    const char *mode;
    long long step;   // Hz
    long every_ms;
} pacing[] = {
    {"USB", 20, 250},    {"LSB", 20, 250},    {"CW", 20, 250},  {"CWR", 20, 250},  {"PKTUSB", 20, 250},
    {"PKTLSB", 20, 250}, {"RTTY", 20, 250},   {"RTTYR", 20, 250}, {"AM", 100, 500}, {"FM", 500, 1000},
    {"PKTFM", 500, 1000}, {"WFM", 2000, 1000},
};
constexpr long unset_every_ms = 250;

enum side_id { rx, tx, sides };

enum pending {
    nothing, check_vfo, list_vfos, split, set_mode, set_tone, tone_on, set_frequency, read_dial,
};
// The mode and tone commands still to send, one bit each.
enum setup_bits { mode_rx_due = 1, mode_tx_due = 2, tone_due = 4, tone_on_due = 8 };

struct side_state {
    int have;                     // a frequency was sent
    long long sent;               // Hz, at the radio's connector, as sent last
    long long recent[recent_sent];   // the last ones sent, newest first
    long sent_ms, read_ms, dial_read_ms;
};

static unsigned session, follow_seen, list_seen;
static int pending_command, pending_side;
static int stage;                 // 0: \chk_vfo to ask, 1: \get_vfo_list, 2: tuning
static int vfo_form;              // the daemon takes a VFO in every command
static int refused;               // a VFO of --radio-vfos is none of the daemon's
static int split_on;
static int setup_due;
static int was_up;
static side_state side[sides];
static int chosen;                // of followed.trans, -1 for sat-id.dat's frequencies
static transponder in_use;        // the one chosen, or sat-id.dat's frequencies as one
// Hz: where in the downlink the operator is, at the satellite; with only
// the uplink corrected, as the radio hears it (the downlink held still).
static double at_down;
static double up_turn;            // Hz: a turn of the uplink dial, with one uplink frequency
static double offset[sides];      // Hz: the operator's calibration of each receiver
static char problem[command_size + 32];
static char vfo_notice[2 * vfo_size + 48];       // --radio-vfos that cannot be served
static char store_problem[part_size];   // the offsets could not be written

// --radio-vfos, --doppler, --radio-lo
char radio_vfo[sides][vfo_size];
int doppler_sides = doppler_down | doppler_up;
double radio_lo[sides];
int radio_step_given;
int offset_given;
double given_offset[sides];

// Whether the downlink and the uplink go to receivers of their own.
static int two_receivers(void)
{
    return vfo_form && radio_vfo[rx][0] && !refused;
}

// A command for side s: "VERB VFO REST", the VFO left out in the plain
// form, REST when there is one.
static void compose(char *out, const char *verb, int s, const char *rest)
{
    const char *vfo = !vfo_form ? "" : two_receivers() ? radio_vfo[s] : "currVFO";
    snprintf(out, command_size, "%s%s%s%s%s", verb, vfo[0] ? " " : "", vfo, rest[0] ? " " : "", rest);
}

static const char *mode_of(int s)
{
    return s == rx ? in_use.down_mode : in_use.up_mode;
}

static void pacing_of(int s, long long *step, long *every_ms)
{
    *step = radio_step;
    *every_ms = unset_every_ms;
    for (const auto &p : pacing)
        if (strcmp(p.mode, mode_of(s)) == 0) {
            if (!radio_step_given)
                *step = p.step;
            *every_ms = p.every_ms;
        }
}

static int has_band(double low, double high)
{
    return high > low;
}

// The range rate at this moment, from the last look: a frequency goes out
// at an answer's arrival or a frame's step, up to a frame after the look,
// and is computed for then.
static double rrate_now(void)
{
    timespec w = wall_time();
    double lead = (double)w.tv_sec + (double)w.tv_nsec / 1e9 - followed.at;
    if (!(lead > 0))
        lead = 0;   // a clock set back
    if (lead > longest_lead_s)
        lead = longest_lead_s;
    return range_rate_after(followed.rrate, followed.rrate_change, lead);
}

// Side s's frequency `f` at the satellite as sent to the radio now, and the
// other way for a dial read now: each with the range rate of this moment.
static double dopplered(int s, double f)
{
    double rr = rrate_now();
    if (s == rx)
        return doppler_sides & doppler_down ? downlink_received(f, rr) : f;
    return doppler_sides & doppler_up ? uplink_to_send(f, rr) : f;
}

static double undopplered(int s, double f)
{
    double rr = rrate_now();
    if (s == rx)
        return doppler_sides & doppler_down ? downlink_at_satellite(f, rr) : f;
    return doppler_sides & doppler_up ? uplink_heard(f, rr) : f;
}

// Only the uplink corrected: the downlink stays where the radio is, and
// what it hears there left the satellite Doppler-shifted all the same.
static int down_held(void)
{
    return (doppler_sides & (doppler_down | doppler_up)) == doppler_up;
}

// Where the operator is in the downlink, Hz at the satellite.
static double down_at_satellite(void)
{
    return down_held() ? downlink_at_satellite(at_down, rrate_now()) : at_down;
}

// The uplink at the satellite, never outside its passband: the operator
// hears their own signal where they listen.
static double uplink_at_satellite(void)
{
    if (in_use.up_low <= 0)
        return 0;
    if (!has_band(in_use.up_low, in_use.up_high))
        return in_use.up_low + up_turn;
    return within_band(uplink_for(in_use, down_at_satellite()), in_use.up_low, in_use.up_high);
}

// What side s is to be sent now (Hz at the radio's connector, converters
// taken off); 0 when it has nothing.
static long long wanted(int s)
{
    double at_satellite = s == rx ? at_down : uplink_at_satellite();
    if (at_satellite <= 0)
        return 0;
    return llround(dopplered(s, at_satellite) + offset[s] - radio_lo[s]);
}

static int lagging(const side_state &d, long long at, long long step)
{
    for (long long r : d.recent)
        if (r != 0 && llabs(at - r) <= step)
            return 1;
    return 0;
}

// A dial read back as `at` Hz on side s: a turn of the operator's is taken
// up into the tuning.  A radio that lags behind the commands shows one of
// the last values sent: no turn.
static void take_dial(int s, long long at)
{
    side_state &d = side[s];
    long long step;
    long every_ms;
    pacing_of(s, &step, &every_ms);
    if (!d.have || lagging(d, at, step))
        return;
    double turned = undopplered(s, (double)at + radio_lo[s] - offset[s]);
    if (s == rx) {
        at_down = turned;
    } else if (has_band(in_use.up_low, in_use.up_high)) {
        // The uplink dial: the downlink moves with it, the same way back.
        const double down = downlink_for(in_use, within_band(turned, in_use.up_low, in_use.up_high));
        at_down = down_held() ? downlink_received(down, rrate_now()) : down;
    } else {
        up_turn = turned - in_use.up_low;
    }
    // The radio holds it: the next retune is judged from there.
    d.sent = at;
    for (long long &r : d.recent)
        r = 0;
    d.recent[0] = at;
}

static void take_answer(long now_ms)
{
    int report = link_report(link_radio);
    const char *first = link_line(link_radio, 0);
    switch (pending_command) {
    case check_vfo:
        // An error or an answer that is no 1: the plain form, as daemons
        // before --vfo had it.
        vfo_form = report == 0 && strcmp(first, "1") == 0;
        stage = vfo_form && radio_vfo[rx][0] ? 1 : 2;
        if (!vfo_form && radio_vfo[rx][0])
            snprintf(vfo_notice, sizeof vfo_notice, "--radio-vfos wants rigctld run with --vfo");
        break;
    case list_vfos:
        stage = 2;
        for (int s = 0; s < sides; s++) {
            // Hamlib takes a name it does not know and tunes the current VFO.
            char listed[answer_line_size + 2];
            char name[2 * vfo_size + 4];
            snprintf(listed, sizeof listed, " %s ", first);
            snprintf(name, sizeof name, " %s ", radio_vfo[s]);
            if (report != 0 || !strstr(listed, name)) {
                refused = 1;
                snprintf(vfo_notice, sizeof vfo_notice, "VFO %s is not one of the daemon's", radio_vfo[s]);
                break;
            }
        }
        break;
    case read_dial: {
        double f;
        if (report == 0 && link_lines(link_radio) >= 1 && number_of(first, &f) && f > 0 && f <= highest_hz)
            take_dial(pending_side, (long long)f);
        // Answered, whatever it said: the retune waiting on this read goes
        // next, rather than another read (a radio that cannot tell its
        // frequency is still tuned).
        side[pending_side].dial_read_ms = now_ms;
        break;
    }
    case nothing:
        break;
    default:
        if (report != 0) {
            snprintf(problem, sizeof problem, "RPRT %d to %s", report, link_command(link_radio));
        } else {
            problem[0] = '\0';
            if (pending_command == split)
                split_on = 1;
        }
    }
    pending_command = nothing;
}

static int send(int what, int s, const char *command, int kind, int values, long now_ms)
{
    if (!link_send(link_radio, command, kind, values, now_ms))
        return 0;
    pending_command = what;
    pending_side = s;
    return 1;
}

static void tune(int s, long long hz, long now_ms)
{
    char command[command_size], value[24];
    snprintf(value, sizeof value, "%lld", hz);
    compose(command, s == rx || two_receivers() ? "F" : "I", s, value);
    if (!send(set_frequency, s, command, answer_report, 0, now_ms))
        return;
    side_state &d = side[s];
    d.sent = hz;
    d.have = 1;
    d.sent_ms = now_ms;
    memmove(d.recent + 1, d.recent, sizeof d.recent - sizeof d.recent[0]);
    d.recent[0] = hz;
}

static void read_back(int s, long now_ms)
{
    char command[command_size];
    compose(command, s == rx || two_receivers() ? "f" : "i", s, "");
    side[s].read_ms = now_ms;
    send(read_dial, s, command, answer_values, 1, now_ms);
}

// The mode and the tone, one command a call: 1 when one went.
static int send_setup(long now_ms)
{
    char command[command_size], rest[command_size / 2];
    static const struct {
        int bit, s, what;
    } steps[] = {{mode_rx_due, rx, set_mode}, {mode_tx_due, tx, set_mode}, {tone_due, tx, set_tone},
                 {tone_on_due, tx, tone_on}};
    for (const auto &step : steps) {
        if (!(setup_due & step.bit))
            continue;
        setup_due &= ~step.bit;
        if (step.what == set_mode) {
            if (!mode_of(step.s)[0] || (step.s == tx && in_use.up_low <= 0))
                continue;
            // Width 0: the radio's normal passband for the mode.  Split
            // without receivers of its own: X sets the transmitter's.
            snprintf(rest, sizeof rest, "%s 0", mode_of(step.s));
            compose(command, step.s == rx || two_receivers() ? "M" : "X", step.s, rest);
        } else {
            if (in_use.tone <= 0 || in_use.up_low <= 0)
                continue;
            if (step.what == set_tone)   // in tenths of Hz
                snprintf(rest, sizeof rest, "%ld", lround(in_use.tone * 10));
            compose(command, step.what == set_tone ? "C" : "U", step.s, step.what == set_tone ? rest : "TONE 1");
        }
        return send(step.what, step.s, command, answer_report, 0, now_ms);
    }
    return 0;
}

static void keep_offsets(void)
{
    const char *why = offsets_keep(followed.name, in_use.label, offset[rx], offset[tx]);
    snprintf(store_problem, sizeof store_problem, "%s", why);
}

// The transponder k of the followed satellite (-1: sat-id.dat's
// frequencies) taken into use: tuned to its downlink's middle, its stored
// offsets, its mode and tone to send.
static void choose(int k)
{
    chosen = k < followed.trans_count ? k : -1;
    if (chosen >= 0) {
        in_use = followed.trans[chosen];
    } else {
        in_use = {};
        in_use.down_low = in_use.down_high = followed.downlink;
        in_use.up_low = in_use.up_high = followed.uplink;
    }
    at_down = (in_use.down_low + in_use.down_high) / 2;
    up_turn = 0;
    offset[rx] = offset[tx] = 0;
    if (chosen >= 0)
        offsets_of(followed.name, in_use.label, &offset[rx], &offset[tx]);
    if (chosen >= 0 && offset_given) {   // --offset: for the first transponder in use
        offset_given = 0;
        offset[rx] = given_offset[rx];
        offset[tx] = given_offset[tx];
        keep_offsets();
    }
    for (auto &d : side)
        d.have = 0;
    setup_due = mode_rx_due | mode_tx_due | tone_due | tone_on_due;
}

static int first_choice(void)
{
    for (int k = 0; k < followed.trans_count; k++)
        if (chosen_label[0] && strcmp(followed.trans[k].label, chosen_label) == 0)
            return k;
    return followed.trans_count > 0 ? 0 : -1;
}

// Side s when it is due: its dial read first, unless read just now, so
// that a retune does not tune away from a turn the operator has made since.
static int retune(int s, long now_ms)
{
    long long f = wanted(s);
    if (f <= 0)
        return 0;
    long long step;
    long every_ms;
    pacing_of(s, &step, &every_ms);
    side_state &d = side[s];
    if (!frequency_moved(f, d.sent, d.have, step) || now_ms - d.sent_ms < every_ms)
        return 0;
    if (d.have && now_ms - d.dial_read_ms > dial_fresh_ms)
        read_back(s, now_ms);
    else
        tune(s, f, now_ms);
    return 1;
}

void radio_run(long now_ms)
{
    if (!link_used(link_radio))
        return;
    link_tick(link_radio, now_ms);
    if (link_answered(link_radio))
        take_answer(now_ms);
    if (link_session(link_radio) != session) {
        session = link_session(link_radio);
        split_on = stage = vfo_form = refused = 0;
        pending_command = nothing;
        problem[0] = vfo_notice[0] = '\0';
        for (auto &d : side)
            d = {};
        setup_due = mode_rx_due | mode_tx_due | tone_due | tone_on_due;
    }
    if (followed.serial != follow_seen || followed.trans_serial != list_seen) {
        follow_seen = followed.serial;
        list_seen = followed.trans_serial;
        choose(first_choice());
    }
    if (!link_idle(link_radio))
        return;
    if (stage == 0) {
        send(check_vfo, rx, "\\chk_vfo", answer_values, 1, now_ms);
        return;
    }
    if (stage == 1) {
        send(list_vfos, rx, "\\get_vfo_list", answer_values, 1, now_ms);
        return;
    }
    if (refused || followed.index < 0 || !followed.where_known)
        return;
    // At each rise the mode and tone again: the operator may have changed
    // them between passes.
    if (followed.up && !was_up)
        setup_due = mode_rx_due | mode_tx_due | tone_due | tone_on_due;
    was_up = followed.up;
    int uplink = in_use.up_low > 0;
    if (uplink && !two_receivers() && !split_on) {
        char command[command_size];
        compose(command, "S", tx, "1 VFOB");
        send(split, tx, command, answer_report, 0, now_ms);
        return;
    }
    if (send_setup(now_ms))
        return;
    if (retune(rx, now_ms) || (uplink && retune(tx, now_ms)))
        return;
    for (int s = 0; s < (uplink ? sides : 1); s++)
        if (side[s].have && now_ms - side[s].read_ms >= read_every_ms) {
            read_back(s, now_ms);
            return;
        }
}

int radio_key(int key)
{
    if (followed.trans_count == 0)
        return 0;
    switch (key) {
    case 'T':
        choose((chosen + 1) % followed.trans_count);
        return 1;
    case '[': case ']':
        offset[tx] += key == ']' ? offset_key_hz : -offset_key_hz;
        keep_offsets();
        return 1;
    case '{': case '}':
        offset[rx] += key == '}' ? offset_key_hz : -offset_key_hz;
        keep_offsets();
        return 1;
    default:
        return 0;
    }
}

// Where in the downlink's passband the operator is, at the satellite.
// Where in the passband the downlink is, at the satellite: kHz from its low
// edge, of its width; shorter, without the unit; shortest, only when it is
// outside.
static void band_position(char *out, int size, int shorter)
{
    out[0] = '\0';
    if (chosen < 0 || !has_band(in_use.down_low, in_use.down_high))
        return;
    const double down = down_at_satellite();
    if (down < in_use.down_low || down > in_use.down_high) {
        snprintf(out, (size_t)size, shorter >= radio_no_unit ? " outside" : " outside the passband");
        return;
    }
    if (shorter >= radio_shortest)
        return;
    char from[12], width[12];
    fixed_text(from, sizeof from, (down - in_use.down_low) / 1e3, 1);
    fixed_text(width, sizeof width, (in_use.down_high - in_use.down_low) / 1e3, 0);
    snprintf(out, (size_t)size, " %s/%s%s", from, width, shorter >= radio_no_unit ? "" : " kHz");
}

void radio_status(char *out, int size, int shorter)
{
    const char *trouble = link_problem(link_radio);
    if (!trouble[0])
        trouble = problem[0] ? problem : vfo_notice[0] ? vfo_notice : store_problem;
    if (trouble[0]) {
        if (shorter >= radio_no_unit)
            snprintf(out, (size_t)size, "Radio: %s", trouble);
        else
            snprintf(out, (size_t)size, "Radio %s: %s", link_where(link_radio), trouble);
        return;
    }
    if (followed.index >= 0 && followed.no_position) {
        snprintf(out, (size_t)size, "Radio %s no position", followed.name);
        return;
    }
    char f[sides][24] = {"", ""};
    for (int s = 0; s < sides; s++)
        if (side[s].have)
            fixed_text(f[s], sizeof f[s], ((double)side[s].sent + radio_lo[s]) / 1e6, 5);
    char label[label_size + mode_size + 4] = "";
    if (chosen >= 0) {
        const char *name = shorter >= radio_no_label ? "" : in_use.label, *mode = in_use.down_mode;
        snprintf(label, sizeof label, "%s%s%s%s", name, name[0] && mode[0] ? " " : "", mode,
                 name[0] || mode[0] ? " " : "");
    }
    char where[48];
    band_position(where, sizeof where, shorter);
    if (!side[rx].have && !side[tx].have)
        snprintf(out, (size_t)size, "Radio %s%s%s", label, link_where(link_radio), session == 0 ? ": connecting" : "");
    else if (side[tx].have)
        snprintf(out, (size_t)size, "Radio %s%s / %s%s", label, side[rx].have ? f[rx] : "-", f[tx], where);
    else
        snprintf(out, (size_t)size, "Radio %s%s%s", label, f[rx], where);
}

void radio_reset(void)
{
    session = follow_seen = list_seen = 0;
    pending_command = nothing;
    pending_side = rx;
    stage = vfo_form = refused = 0;
    split_on = 0;
    setup_due = 0;
    was_up = 0;
    for (auto &d : side)
        d = {};
    chosen = -1;
    in_use = {};
    at_down = up_turn = 0;
    offset[rx] = offset[tx] = 0;
    memset(problem, 0, sizeof problem);
    memset(vfo_notice, 0, sizeof vfo_notice);
    memset(store_problem, 0, sizeof store_problem);
    offset_given = 0;
    given_offset[rx] = given_offset[tx] = 0;
    memset(radio_vfo, 0, sizeof radio_vfo);
    doppler_sides = doppler_down | doppler_up;
    radio_lo[rx] = radio_lo[tx] = 0;
    radio_step_given = 0;
}
