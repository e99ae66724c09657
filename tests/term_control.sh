#!/usr/bin/env bash
# Station control in the real program: hamlib's own dummy rotator and radio
# (rotctld and rigctld of Debian's libhamlib-utils) on free ports of
# 127.0.0.1, the tests' fake daemon for the faults, satellites made for the
# moment of the test.  What the daemons hold is read back and compared with
# the followed satellite's row; in every fault the table's clock goes on.
#   usage: term_control.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

if ! command -v rotctld >/dev/null || ! command -v rigctld >/dev/null; then
    echo "rotctld and rigctld are needed (tools/deps.sh installs libhamlib-utils)"
    exit 1
fi
free_port() { "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listening() { "$python" -c "import socket, sys; socket.create_connection(('127.0.0.1', $1), timeout=1)" 2>/dev/null; }
# start_daemon rotctld|rigctld [-C ...]: its port in $port.
start_daemon() {
    local program=$1; shift
    port=$(free_port)
    "$program" -m 1 -T 127.0.0.1 -t "$port" "$@" >/dev/null 2>&1 &
    daemons+=($!)
    within listening "$port"
}
# start_fake MODE [SECONDS]: its port in $port, what it was sent in $work/fake.log.
start_fake() {
    rm -f "$work"/fake.port "$work"/fake.log
    "$python" "$here"/fake_daemon.py "$1" "$work"/fake.port "$work"/fake.log "${2:-0.5}" &
    daemons+=($!)
    within test -s "$work"/fake.port
    port=$(cat "$work"/fake.port)
}
ask() { "$python" "$here"/ask_daemon.py "$@"; }
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = a - b; if (x < 0) x = -x; exit !(x <= d) }'; }
# Two azimuths within $3 degrees of each other around the circle.
near_az() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = (a - b) % 360; if (x < 0) x += 360; if (x > 180) x = 360 - x; exit !(x <= d) }'; }
# Polls for up to 20 s: the dummy rotator slews at about 6 degrees a second.
within_slew() { for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done; return 1; }

# Satellites made for this moment over points near Cambridge (the example's
# station): NORTH low in the north-west, moving east across north; OVER
# near the zenith; SOON over the station in 20 minutes, LATER in 40, and
# GEO-DOWN never up.  NORTH has an uplink too (a linear transponder).
control=$work/control
mkdir "$control"
cp "$example"/home.qth "$control"/
"$python" - "$control" "$here" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[2])
import make_sets
now = time.time()
sets = [('NORTH', 90011, 60.0, -16.0, now, '145.800 435.300'), ('OVER', 90013, 52.0, 0.1, now, '437.800'),
        ('SOON', 90014, 52.0, 0.1, now + 1200, '145.900'), ('LATER', 90015, 52.0, 0.1, now + 2400, '145.950')]
with open(sys.argv[1] + '/keps.dat', 'w') as keps, open(sys.argv[1] + '/sat-id.dat', 'w') as ids:
    for name, number, lat, lon, at, mhz in sets:
        keps.write('%s\n%s\n%s\n' % ((name,) + make_sets.over(number, lat, lon, at, 64.0, 15.2)))
        ids.write('%s %d %s\n' % (name, number, mhz))
    keps.write('GEO-DOWN\n%s\n%s\n' % make_sets.geo(90016, 180.12, now))
    ids.write('GEO-DOWN 90016\n')
PY
cp "$work"/bw "$control"/

# Row 17 in words: "Rotator NAME AZ EL at AZ EL  Radio MHZ".
status_field() { row 17 | awk -v k="$1" '{ print $k }'; }
satellite_field() { screen | grep "^$1 " | cut -c"$2"; }   # 13-17 az, 19-23 el, 49-55 km/s, 56-66 MHz
row_matches() { matches "$(row "$1")" "$2"; }
quit() { tm send-keys -t "$pane" q; within shows '^status=[0-9]'; }   # the status line, not the command's echo

# --- hamlib's dummies: an overlap rotator of -180..450 and a radio
start_daemon rotctld; rot=$port
start_daemon rigctld; rig=$port
start "$(run_bw --rotator "$rot" --radio 127.0.0.1:"$rig" --follow NORTH home.qth)" "$control"
# Beside the radio's part, which starts in column 39, the rotator's keeps to
# columns 1 to 36: "Rot" for "Rotator" when the whole does not fit.
status_both() {
    local r; r=$(row 17)
    matches "${r:0:38}" '^Rot(ator)? NORTH -?[0-9]+\.[0-9] [0-9]+\.[0-9] at -?[0-9]+\.[0-9] -?[0-9]+\.[0-9]  +$' &&
        matches "${r:38}" '^Radio 145\.[0-9]{5} / 435\.[0-9]{5} *$'
}
check "row 17: the followed satellite, the rotator and the radio" within status_both
# Of az and az - 360, the one nearer the antenna, which starts at 0: NORTH
# west of north is sent as az - 360, and after it crossed north as az.
overlap_az() { awk -v a="$(satellite_field NORTH 13-17)" 'BEGIN { print (a > 180 ? a - 360 : a) }'; }
overlap_choice() { near "$(status_field 3)" "$(overlap_az)" 2.2; }
check "overlap rotator: az - 360, nearer the antenna" within overlap_choice
check "and the elevation of the row" near "$(status_field 4)" "$(satellite_field NORTH 19-23)" 2.2
# The dummy slews at about 6 degrees a second: some seconds to get there.
rotator_on_row() {
    local p; p=$(ask "$rot" p) || return 1
    near "${p% *}" "$(overlap_az)" 3 &&
        near "${p#* }" "$(satellite_field NORTH 19-23)" 3
}
check "the dummy rotator holds the row's azimuth and elevation (p)" within_slew rotator_on_row
radio_on_row() {
    local f mhz; f=$(ask "$rig" f) || return 1; mhz=$(satellite_field NORTH 56-66)
    near "$f" "$(awk -v m="$mhz" 'BEGIN { printf "%.0f", m * 1e6 }')" 300
}
check "the dummy radio holds the row's received frequency (f), Doppler and all" within radio_on_row
shifted() { ! near "$(ask "$rig" f)" 145800000 5; }
check "the frequency sent is shifted from the downlink" shifted
check "with an uplink, split on VFO B (s)" test "$(ask "$rig" s)" = "1 VFOB"
uplink_on_row() {
    local i rate; i=$(ask "$rig" i) || return 1; rate=$(satellite_field NORTH 49-55)
    near "$i" "$(awk -v r="$rate" 'BEGIN { printf "%.0f", 435.3e6 / (1 - r / 299792.458) }')" 300
}
check "the dummy radio sends what the satellite hears as its uplink (i)" within uplink_on_row
# The operator turns the dial by 1 kHz: the offset stays on every later
# value.  A turn that crossed a retune on its way is lost, as it would be
# under the operator's hand, who turns again: up to three times.
turned() { ask "$rig" F+1000 >/dev/null; }
offset_kept() {
    local f mhz; f=$(ask "$rig" f) || return 1; mhz=$(satellite_field NORTH 56-66)
    near "$f" "$(awk -v m="$mhz" 'BEGIN { printf "%.0f", m * 1e6 + 1000 }')" 300
}
turn_and_keep() { local k; for k in 1 2 3; do turned; sleep 2; within offset_kept && return 0; done; return 1; }
check "the operator's dial offset is kept as the Doppler shift goes on" turn_and_keep
check "the clock goes on with both daemons" clock_goes_on
quit
check "quit: status 0" shows 'status=0'
# The last move, at most a step, done within a second or so (longer on a
# busy machine); then the antenna stays.
stays() { local p1 p2; sleep 1; p1=$(ask "$rot" p); sleep 1.5; p2=$(ask "$rot" p); [ "$p1" = "$p2" ]; }
stays_after_end() { stays || stays; }
check "after the end the antenna stays where it is" stays_after_end

check "the daemons go on after the end" listening "$rot"
stop_daemons

# --- a pass over the zenith on the overlap rotator: the elevation followed,
# the azimuth within its limits
start_daemon rotctld; rot=$port
start_daemon rigctld; rig=$port
start "$(run_bw --rotator "$rot" --radio "$rig" --follow OVER home.qth)" "$control"
check "a downlink only: row 17 gives the receive frequency alone" within row_matches 17 '  Radio 437\.[0-9]{5} *$'
check "without an uplink no split is asked for (s)" test "$(ask "$rig" s)" = "0 VFOA"
zenith_followed() {
    matches "$(row 17)" '^Rotator OVER -?[0-9.]+ [0-9.]+ at ' &&
        near "$(status_field 4)" "$(satellite_field OVER 19-23)" 3.5 &&
        awk -v a="$(status_field 3)" 'BEGIN { exit !(a >= -180 && a <= 450) }'
}
check "a pass over the zenith: its elevation sent, its azimuth within -180..450" within zenith_followed
quit
stop_daemons

# --- a rotator of 0..360 that points over the top: the pass across north flipped
start_daemon rotctld -C min_az=0,max_az=360,min_el=0,max_el=180; rot=$port
start "$(run_bw --rotator "$rot" --follow NORTH home.qth)" "$control"
flipped() {
    local a e; a=$(satellite_field NORTH 13-17); e=$(satellite_field NORTH 19-23)
    near_az "$(status_field 3)" "$(awk -v a="$a" 'BEGIN { print a + 180 }')" 2.2 &&
        near "$(status_field 4)" "$(awk -v e="$e" 'BEGIN { print 180 - e }')" 2.2
}
check "0..360 over the top: a pass across north flipped (az + 180, 180 - el)" within flipped
quit
stop_daemons

# --- a plain rotator of 0..360: no flip, the antenna goes the long way round
start_daemon rotctld -C min_az=0,max_az=360,min_el=0,max_el=90; rot=$port
start "$(run_bw --rotator "$rot" --follow NORTH home.qth)" "$control"
plain_choice() { near_az "$(status_field 3)" "$(satellite_field NORTH 13-17)" 2.2; }
check "0..360 up to 90: the row's own azimuth" within plain_choice
long_way() { local p; p=$(ask "$rot" p); awk -v a="${p% *}" 'BEGIN { exit !(a > 5 && a < 300) }'; }
check "the dummy turns the long way round, through the east" within long_way
quit
stop_daemons

# --- the passes as they come: the one up, else the one that rises next
start_daemon rotctld; rot=$port
start "$(run_bw --rotator "$rot" home.qth)" "$control"
check "without --follow: a satellite up is followed" within row_matches 17 '^Rotator (NORTH|OVER) '
quit
stop_daemons
# A list in order of priority, named without regard to case: of those up,
# the first of the list.
start_daemon rotctld; rot=$port
start "$(run_bw --rotator "$rot" --follow geo-down,over,north home.qth)" "$control"
check "a list: the first of it up" within row_matches 17 '^Rotator OVER '
quit
stop_daemons
cp "$control"/sat-id.dat "$control"/all.dat
grep -v -e '^NORTH' -e '^OVER' "$control"/all.dat > "$control"/sat-id.dat
start_daemon rotctld; rot=$port
start "$(run_bw --rotator "$rot" home.qth)" "$control"
# The rise point is the path's first second above the horizon: an
# elevation under a degree, which may round to 0.1.
check "none up: the one that rises next, waiting at its rise at min_el" within row_matches 17 '^Rotator SOON -?[0-9.]+ 0\.[0-9] at '
quit
stop_daemons
printf '0 15\n180 15\n' > "$control"/roofs.dat
start_daemon rotctld; rot=$port
start "$(run_bw --rotator "$rot" --horizon roofs.dat home.qth)" "$control"
check "none up, behind a 15-degree mask: waiting at its rise, where it clears the mask" \
    within row_matches 17 '^Rotator SOON -?[0-9.]+ 15\.[0-9] at '
quit
stop_daemons

# --- faults, from the tests' own daemon: row 17 says what, the clock goes on
fault() {   # fault WHAT PATTERN
    check "$1: row 17 says so" within_slew row_matches 17 "$2"
    check "$1: the clock goes on" clock_goes_on
    quit
    check "$1: a key ends it, status 0" shows 'status=0'
    stop_daemons
}
port=$(free_port)   # nothing listens there
start "$(run_bw --rotator "$port" --follow SOON home.qth)" "$control"
fault "refused" "^Rotator localhost:$port: connection refused, trying again"
start_fake silent
start "$(run_bw --rotator "$port" --follow SOON home.qth)" "$control"
fault "never answering" "^Rotator localhost:$port: no answer, trying again"
start_fake rprt
start "$(run_bw --radio "$port" --follow SOON home.qth)" "$control"
fault "RPRT -1" "^Radio localhost:$port: RPRT -1 to F 1459[0-9]{5}$"
start_fake cut
start "$(run_bw --rotator "$port" --follow SOON home.qth)" "$control"
fault "closing in the middle of a line" "^Rotator localhost:$port: connection closed, trying again"
start_fake slow 0.4
start "$(run_bw --rotator "$port" --follow SOON home.qth)" "$control"
fault "answering in 0.4 s" '^Rotator SOON -?[0-9.]+ 0\.[0-9] at -?[0-9.]+ 0\.[0-9]'
start_fake slow 1.5
start "$(run_bw --rotator "$port" --follow SOON home.qth)" "$control"
fault "answering in 1.5 s" "^Rotator localhost:$port: no answer, trying again"
# A rotator that takes P and never moves: told after 10 s, the command not
# sent again faster than the interval (a wait point: not again at all).
start_fake stall
start "$(run_bw --rotator "$port" --follow SOON home.qth)" "$control"
check "a stalled rotator: row 17 says where" within_slew row_matches 17 '^Rotator stalled at 0\.0 0\.0 *$'
moves() { grep -c '^P ' "$work"/fake.log; }
m1=$(moves); sleep 3
check "a stalled rotator: its command not repeated" test "$(moves)" = "$m1"
quit
stop_daemons
# The daemon's own park refused: said on row 17 (SOON rises in 20 minutes,
# over the 10 after which the antenna is parked).
start_fake kfail
start "$(run_bw --rotator "$port" --follow SOON --park daemon home.qth)" "$control"
fault "RPRT -1 to K" "^Rotator localhost:$port: RPRT -1 to K *$"
# A lost daemon is tried again every 5 s: from its log, connection by connection.
start_fake silent
start "$(run_bw --rotator "$port" --follow SOON home.qth)" "$control"
connections() { [ "$(grep -c '^\\dump_state$' "$work"/fake.log 2>/dev/null)" = "$1" ]; }
within connections 1
sleep 3
check "a lost daemon is not tried again at once" connections 1
check "a lost daemon is tried again 5 s after it was lost" within connections 2
quit
stop_daemons

cp "$control"/all.dat "$control"/sat-id.dat

# A rotator whose p starts failing while it still takes P: row 17 says so,
# and the last position read is no longer shown there nor as the plot's #
# (SOON's antenna waits at its rise, on the rim, where no key covers it).
start_fake pfail 3
start "$(run_bw --rotator "$port" --follow SOON home.qth)" "$control"
tm resize-window -t "$pane" -x 132 -y 43
rotator_marks() { screen | cut -c82- | grep -o '#' | wc -l; }
status_is() { matches "$(row 17 | cut -c1-80)" "$1"; }   # the plot beside it cut off
check "p answered: the position read shown" within_slew status_is "^Rotator SOON -?[0-9.]+ 0\.[0-9] at -?[0-9.]+ 0\.[0-9] *$"
check "p answered: the plot's #" within test "$(rotator_marks)" = 1
check "p failing: row 17 says so, without the position read" \
    within_slew status_is "^Rotator SOON -?[0-9.]+ 0\.[0-9]: RPRT -11 to p *$"
check "p failing: no # on the plot" test "$(rotator_marks)" = 0
check "p failing: the clock goes on" clock_goes_on
quit
stop_daemons

# --- usage errors: status 2
start "$(run_bw --follow NOSUCH home.qth)" "$control"
check "an unknown --follow name: status 2" within shows 'status=2'
check "an unknown --follow name is told" shows '^birdwatch: --follow takes a satellite tracked from sat-id.dat, not NOSUCH$'
start "$(run_bw --follow soon,NOSUCH2 home.qth)" "$control"
check "a list: its first unknown name told" within shows '^birdwatch: --follow takes a satellite tracked from sat-id.dat, not NOSUCH2$'
for line in "--rotator 70000 home.qth" "--rotator :4533 home.qth" \
            "--radio no.such.host.invalid:4532 home.qth" "--rotator-step 0 home.qth" "--radio-step 2.5 home.qth" \
            "--rotator-interval 0 home.qth" "--rotator-floor -1 home.qth" "--park 10 home.qth" \
            "--park-after x home.qth" "--follow SOON,,LATER home.qth"; do
    start "$(run_bw $line)" "$control"
    check "$line: status 2" within shows 'status=2'
done
start "$(run_bw home.qth)" "$control"
check "without the options row 17 stays blank" within row_is 5 '^NORTH '
check "  (blank)" test -z "$(row 17 | tr -d ' ')"
quit

finish control
