#!/usr/bin/env bash
# The radio working a transponder in the real program: hamlib's own dummy
# radio (rigctld -m 1 of Debian's libhamlib-utils, with and without --vfo)
# on free ports of 127.0.0.1, the tests' fake daemon for the faults.  Both
# receivers are read back and compared with the mapping through the
# transponder, computed from the program's own range rate (tests/look.cpp).
#   usage: term_radio.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"
look=$(dirname "$bin")/look

if ! command -v rigctld >/dev/null || [ ! -x "$look" ]; then
    echo "rigctld (tools/deps.sh installs libhamlib-utils) and the look tool are needed"
    exit 1
fi
free_port() { "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listening() { "$python" -c "import socket, sys; socket.create_connection(('127.0.0.1', $1), timeout=1)" 2>/dev/null; }
start_rig() {   # start_rig [--vfo]: its port in $rig
    rig=$(free_port)
    rigctld -m 1 -T 127.0.0.1 -t "$rig" "$@" >/dev/null 2>&1 &
    daemons+=($!)
    within listening "$rig"
}
start_fake() {   # start_fake MODE [LOG]: its port in $port
    rm -f "$work"/fake.port
    "$python" "$here"/fake_daemon.py "$1" "$work"/fake.port "${2:-}" &
    daemons+=($!)
    within test -s "$work"/fake.port
    port=$(cat "$work"/fake.port)
}
ask() { "$python" "$here"/ask_daemon.py "$rig" "$@"; }
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = a - b; if (x < 0) x = -x; exit !(x <= d) }'; }
row_matches() { matches "$(row "$1")" "$2"; }
quit() { tm send-keys -t "$pane" q; within shows '^status=[0-9]'; }

# Two satellites made for this moment that stand nearly still in the sky of
# the example's station: orbits of a day, eccentric enough for a Doppler
# shift of some hundreds of Hz that changes by a fraction of a Hz over the
# test.  LIN has a linear transponder both ways, FMSAT an FM repeater.
radio=$work/radio
mkdir "$radio"
cp "$example"/home.qth "$radio"/
"$python" - "$radio" "$here" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[2])
import make_sets
now = time.time()
with open(sys.argv[1] + '/keps.dat', 'w') as keps:
    for name, number, lon in [('LIN', 90021, 0.0), ('FMSAT', 90022, 10.0)]:
        # Mean anomaly 90: the range rate at its most, and at its slowest change.
        argp = make_sets.sidereal_degrees(now) + lon - 90.0
        keps.write('%s\n%s\n%s\n' % ((name,) + make_sets.two_lines(number, now, 0.0, 0.0, 0.05, argp % 360, 90.0,
                                                                  make_sets.SIDEREAL_DAY_MOTION)))
PY
cat > "$radio"/sat-id.dat <<'EOF'
LIN 90021 435.640
FMSAT 90022 436.795 145.850
EOF
cat > "$radio"/transponders.dat <<'EOF'
LIN    INV   435.610 435.670  145.935 145.995  inv   USB  -
LIN    NORM  435.610 435.670  145.935 145.995  norm  USB  -
FMSAT  FM    436.795 436.795  145.850 145.850  norm  FM   67.0
EOF
cp "$work"/bw "$radio"/
state=$work/state   # the program's state folder, for its offsets
run_radio() { echo "XDG_STATE_HOME=$state $(run_bw "$@")"; }

# The program's own range rate of a satellite now (km/s).
rate_of() { "$look" table "$radio" "$radio"/home.qth "$(date +%s.%N)" | awk -F'|' -v n="$1" '$1 ~ "^" n " " { print $5 }'; }
# What the uplink is to be sent as, for the downlink received as $1 (Hz):
# Doppler off, through the transponder ($2 inv or norm), Doppler on.
mapped() {
    awk -v f="$1" -v r="$(rate_of LIN)" -v how="$2" -v off="${3:-0}" 'BEGIN {
        k = 1 - r / 299792.458; down = f / k
        up = how == "inv" ? 145.935e6 + (435.670e6 - down) : 145.935e6 + (down - 435.610e6)
        printf "%.0f", up / k + off }'
}
# Both receivers read on one connection, so that no retune falls between.
both() { ask 'f Sub' 'f Main' | paste -sd' '; }
uplink_mapped() {   # uplink_mapped inv|norm [OFFSET]
    local f; f=$(both) || return 1
    near "${f#* }" "$(mapped "${f% *}" "$1" "${2:-0}")" 2
}

# --- an FM repeater with its tone, on two receivers
start_rig --vfo
start "$(run_radio --radio "$rig" --radio-vfos Sub,Main --follow FMSAT home.qth)" "$radio"
check "FM: row 17 gives the label, the mode, both frequencies" \
    within row_matches 17 '^Radio FM FM 436\.79[0-9]{3} / 145\.85[0-9]{3} *$'
modes() { [ "$(ask 'm Sub' 'm Main' | awk '{ print $1 }' | paste -sd' ')" = "$1" ]; }
check "FM: the mode of each receiver read back (m)" modes "FM FM"
check "FM: the tone of the uplink read back (c, u)" test "$(ask 'c Main' 'u Main TONE')" = "670
1"
shifted() { ! near "$(ask 'f Sub')" 436795000 50; }
check "FM: the downlink goes to Sub, Doppler and all" shifted
quit
stop_daemons

# --- an inverting linear transponder: the operator turns the downlink dial
start_rig --vfo
start "$(run_radio --radio "$rig" --radio-vfos Sub,Main --follow LIN home.qth)" "$radio"
check "linear: row 17 gives the label, the mode and the middle of the passband" \
    within row_matches 17 '^Radio INV USB 435\.6[0-9]{4} / 145\.96[0-9]{3} 30\.0/60 kHz *$'
check "linear: each receiver's mode, the uplink's the other sideband" modes "USB LSB"
check "linear: the uplink is the mapping of the downlink, within 2 Hz" within uplink_mapped inv
turn_and_follow() {   # turn_and_follow HZ:VFO HOW: a turn, and the other receiver follows
    local k; for k in 1 2 3; do ask "F+$1" >/dev/null; sleep 1.5; within uplink_mapped "$2" && return 0; done; return 1
}
ask 'F+10000:Sub' >/dev/null
turned_up() { row_matches 17 ' 40\.0/60 kHz *$'; }
check "a turn of the downlink dial by 10 kHz: row 17 says where in the passband" within turned_up
check "and the uplink moves the other way, within 2 Hz of the mapping" within uplink_mapped inv
sleep 1.5
check "the turn is never overwritten at the next step" uplink_mapped inv
check "a turn of the uplink dial moves the downlink the other way" turn_and_follow -3000:Main inv
ask 'F+40000:Sub' >/dev/null
check "past the passband's edge: row 17 warns" within row_matches 17 ' outside the passband *$'
edge() { local f; f=$(ask 'f Main'); near "$f" "$(awk -v r="$(rate_of LIN)" 'BEGIN { printf "%.0f", 145.935e6 / (1 - r / 299792.458) }')" 2; }
check "and the uplink stays at its passband's edge" within edge
tm send-keys -t "$pane" T
check "T: the next transponder" within row_matches 17 '^Radio NORM USB .* 30\.0/60 kHz *$'
check "a non-inverting transponder: the uplink mapped the same way up" within uplink_mapped norm
check "  and its uplink in the same sideband" within modes "USB USB"
check "T: the mode and tone keys do not end the program" not_ended
for _ in 1 2 3 4; do tm send-keys -t "$pane" ']'; done
offsets_written() { grep -q '^LIN NORM 0 200$' "$state"/birdwatch/offsets.dat 2>/dev/null; }
check "]: the uplink's offset goes up, kept in the state folder's offsets.dat" within offsets_written
check "and put on the uplink" within uplink_mapped norm 200
check "the clock goes on" clock_goes_on
quit
check "quit: status 0" shows 'status=0'
start "$(run_radio --radio "$rig" --radio-vfos Sub,Main --follow LIN --transponder NORM home.qth)" "$radio"
check "the program started again: the offset is back" within uplink_mapped norm 200
quit
start "$(run_radio --radio "$rig" --radio-vfos Sub,Main --follow LIN --offset 0,-300 home.qth)" "$radio"
check "--offset: the first transponder's offsets set" within uplink_mapped inv -300
check "  and kept" grep -q '^LIN INV 0 -300$' "$state"/birdwatch/offsets.dat
quit
rm -rf "$state"
stop_daemons

# --- --doppler up: the downlink left where it is
start_rig --vfo
start "$(run_radio --radio "$rig" --radio-vfos Sub,Main --follow LIN --doppler up home.qth)" "$radio"
still() { [ "$(ask 'f Sub')" = 435640000 ]; }
check "--doppler up: the downlink is the passband's middle, unshifted" within still
sleep 2
check "  and it stays there" still
uplink_shifted() { ! near "$(ask 'f Main')" 145965000 20; }
check "  while the uplink is shifted" uplink_shifted
check "  to the mapping of the downlink heard, its Doppler taken off, within 2 Hz" within uplink_mapped inv
quit
stop_daemons

# --- --radio-lo: a converter's frequency taken off what is sent
start_rig --vfo
start "$(run_radio --radio "$rig" --radio-vfos Sub,Main --follow LIN --radio-lo 400,0 home.qth)" "$radio"
converted() { local f; f=$(ask 'f Sub'); near "$f" 35640000 500 && ! near "$f" 35640000 20; }
check "--radio-lo 400,0: the radio is sent the downlink less 400 MHz" within converted
check "  and row 17 shows it as at the antenna" within row_matches 17 '^Radio INV USB 435\.6[0-9]{4} / 145\.96'
quit
stop_daemons

# --- a daemon without --vfo: \chk_vfo 0, the plain form as before
start_rig
start "$(run_radio --radio "$rig" --radio-vfos Sub,Main --follow LIN home.qth)" "$radio"
check "no --vfo: row 17 says the daemon must run with it" \
    within row_matches 17 "^Radio localhost:$rig: --radio-vfos wants rigctld run with --vfo *$"
plain() { near "$(ask f)" 435640000 500 && [ "$(ask s)" = "1 VFOB" ] && near "$(ask i)" 145965000 500; }
check "  and tunes in the plain form: F, split on VFO B, I" within plain
quit
stop_daemons

# --- faults, from the tests' own daemon: row 17 says what, the clock goes on
fault() {   # fault WHAT PATTERN
    check "$1: row 17 says so" within row_matches 17 "$2"
    check "$1: the clock goes on" clock_goes_on
    quit
    check "$1: a key ends it, status 0" shows 'status=0'
    stop_daemons
}
start_fake vfo-rprt
start "$(run_radio --radio "$port" --radio-vfos Sub,Main --follow LIN home.qth)" "$radio"
fault "RPRT -1 to the VFO commands" "^Radio localhost:$port: RPRT -1 to [MF] (Sub|Main) [0-9A-Z ]+$"
start_fake vfo-short
start "$(run_radio --radio "$port" --radio-vfos Sub,Main --follow LIN home.qth)" "$radio"
fault "a VFO missing from \\get_vfo_list" "^Radio localhost:$port: VFO Sub is not one of the daemon's *$"
start_fake silent
start "$(run_radio --radio "$port" --radio-vfos Sub,Main --follow LIN home.qth)" "$radio"
fault "a silent daemon" "^Radio localhost:$port: no answer, trying again *$"

# --- with a rotator too: the rotator's part in columns 1 to 36, the radio's
# from column 39, each in the shorter forms that fit there
for c in 'log|^Rot(ator)? LIN -?[0-9]+\.[0-9] -?[0-9]+\.[0-9] at -?[0-9]+\.[0-9] -?[0-9]+\.[0-9] *$' \
         'pfail|^Rot(ator)? LIN -?[0-9]+\.[0-9] -?[0-9]+\.[0-9]: RPRT -11 to p *$'; do
    start_rig --vfo
    start_fake "${c%%|*}"
    start "$(run_radio --rotator "$port" --radio "$rig" --radio-vfos Sub,Main --follow LIN home.qth)" "$radio"
    parts() {
        local r; r=$(row 17)
        matches "${r:0:38}" "${c#*|}" && matches "${r:36:2}" '^  $' &&
            matches "${r:38}" '^Radio USB 435\.[0-9]{5} / 145\.[0-9]{5} 30\.0/60 *$'
    }
    check "a rotator (${c%%|*}) and a transponder: each part of row 17 in its columns" within parts
    quit
    stop_daemons
done

# --- a simulated clock: the radio is left alone, and T quits as every other
# key; with --live-control the radio is tuned, + steps the clock and T the
# transponder
start_fake log "$work"/radio.log
now_text=$(date -u '+%Y-%m-%d %H:%M:%S')
start "$(run_radio --at "\"$now_text\"" --radio "$port" --follow LIN home.qth)" "$radio"
check "a simulated clock: row 2 says so" within row_matches 2 'SIMULATED x1 *$'
sleep 2
check "  the radio is sent nothing" test ! -s "$work"/radio.log
check "  and row 17 is blank" row_matches 17 '^ *$'
tm send-keys -t "$pane" T
check "  T quits" within shows 'status=0'
stop_daemons
start_rig --vfo
start "$(run_radio --at "\"$now_text\"" --live-control --radio "$rig" --radio-vfos Sub,Main --follow LIN home.qth)" "$radio"
check "--live-control: the radio is tuned on the simulated clock" \
    within row_matches 17 '^Radio INV USB 435\.6[0-9]{4} / 145\.96[0-9]{3} 30\.0/60 kHz *$'
shown_s() { date -u -d "$(row 2 | cut -c6-33 | sed 's/ UTC//')" +%s; }
before=$(shown_s)
tm send-keys -t "$pane" +
stepped() { [ $(( $(shown_s) - before )) -ge 60 ]; }
check "  + steps the clock a minute" within stepped
check "  and leaves the transponder" row_matches 17 '^Radio INV USB '
tm send-keys -t "$pane" T
check "  T takes the next transponder" within row_matches 17 '^Radio NORM USB .* 30\.0/60 kHz *$'
check "  and the program goes on" not_ended
quit
stop_daemons

# --- the keys are the radio's only with a transponder in use
start_rig --vfo
start "$(run_radio --radio "$rig" --follow LIN --transponders none.dat home.qth)" "$radio"
check "a transponder file that is not there is said" within shows 'Cannot read none.dat'
check "without a transponder: sat-id.dat's downlink" within row_matches 17 '^Radio 435\.6[0-9]{4} *$'
tm send-keys -t "$pane" T
check "  and T quits, as every other key" within shows 'status=0'
stop_daemons
start "$(run_radio --follow LIN home.qth)" "$radio"
check "without --radio T quits" within row_is 5 '^LIN '
tm send-keys -t "$pane" T
check "  (status 0)" within shows 'status=0'

finish radio
