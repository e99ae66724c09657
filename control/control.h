// Station control: the antenna's rotator and the radio follow one satellite
// through hamlib's network daemons (rotctld, rigctld).  The console says
// which satellite, where it is and its pass; this part steers and tunes,
// without ever holding up the frame, and says how it goes.  Nothing here
// exposes a socket.
#pragma once

struct pollfd;

// The options' takers: 1 when the value can be used.
int take_rotator(const char *value);        // HOST:PORT, or PORT on localhost
int take_radio(const char *value);
int take_rotator_step(const char *value);   // degrees, more than 0
int take_radio_step(const char *value);     // Hz, 1 or more
int take_transponder(const char *value);    // a label: the one chosen first
int take_radio_vfos(const char *value);     // DOWN,UP: hamlib's VFO names
int take_doppler(const char *value);        // both, down, up or none
int take_radio_lo(const char *value);       // DOWN,UP: MHz, 0 or more
int take_offset(const char *value);         // DOWN,UP: Hz
// The state folder, where the radio's offsets are kept: read now.
void control_state(const char *folder);
// Whether a rotator or a radio was given.
int control_used(void);
// The rotator and the radio given are let go, before anything was sent:
// on a simulated clock that is not to steer them.
void control_drop(void);

constexpr int pass_samples = 240;   // points of a pass's path kept
// The followed satellite's pass under way, or else its next one: rise and
// set (seconds since 1970, UTC) and its path, az 0..360 and el, degrees.
struct pass_plan {
    int known;   // 0: no pass within the search's reach
    double rise, set;
    int samples;
    double az[pass_samples], el[pass_samples];
};

// The satellite to follow: its catalogue index (-1: none), name and
// frequencies in Hz (0: none).  Following another one (by its name) starts
// afresh: the operator's dial offset is dropped.
void control_follow(int index, const char *name, double downlink, double uplink);
// A transponder of a satellite, or one frequency of it: its passbands at
// the satellite (Hz; low == high for one frequency, 0 0 for no uplink),
// whether it inverts (the uplink's low edge comes down as the downlink's
// high edge), the modes as hamlib names them ("" unset) and the CTCSS tone
// of the uplink (Hz, 0 for none).
constexpr int label_size = 16;
constexpr int mode_size = 8;
struct transponder {
    char label[label_size];
    double down_low, down_high, up_low, up_high;
    int inverting;
    char down_mode[mode_size], up_mode[mode_size];
    double tone;
};
constexpr int transponders_per_satellite = 8;
// The followed satellite's transponders, after control_follow; none (0):
// its frequencies of sat-id.dat as they are.  The first one is used, or
// the one --transponder names.
void control_transponders(const transponder *list, int count);
// The radio's keys while a transponder is in use (T [ ] { }): 1 when the
// key was one of them and is taken.
int control_key(int key);
// Where it stands at a moment: above the horizon or not, azimuth 0..360
// and elevation (degrees), range rate (km/s) and how fast that changes, so
// that a frequency is computed for the moment it is sent rather than for
// the look's.
struct control_look {
    double at;             // seconds since 1970, UTC, with the fraction
    int up;
    double az, el;         // degrees
    double rrate;          // km/s, positive while the distance grows
    double rrate_change;   // km/s per second
};
void control_where(const control_look &look);
// The followed satellite has no position now (the model gives none: it
// decayed, say): the antenna and the radio are left as they are, and the
// status line says so, until a position comes again.
void control_no_position(void);
void control_pass(const pass_plan *plan);
// Once a frame: the commands that are due, the answers that came.
void control_step(void);
// The status line, row 17: "" without a rotator or a radio.
const char *control_status(void);
// Closes the connections; the antenna stays where it is.
void control_close(void);

// For the displays: the followed satellite's catalogue index, -1 when none.
int control_followed(void);
// The rotator's position as last read back (degrees): 1 while connected
// and read within the last 2 s, else 0 (a read that failed, or none).
int control_rotator_at(double *az, double *el);

// The frame's poll: the descriptors to watch, and what it found.
int control_fill(struct pollfd *fds, int room);
void control_serve(const struct pollfd *fds, int count);

void control_reset(void);   // back to the state at start, for tests
