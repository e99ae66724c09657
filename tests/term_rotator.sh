#!/usr/bin/env bash
# The rotator through whole passes on the simulated clock (--live-control),
# against hamlib's own dummy rotator (rotctld -m 1, about 6 degrees a
# second), its limits set through --set-conf, the commands read from its
# -vvvv log: parked while the rise is far, at the rise point before the
# rise, no elevation below the floor, parked after the pass and at each end.
#   usage: term_rotator.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

if ! command -v rotctld >/dev/null; then
    echo "rotctld is needed (tools/deps.sh installs libhamlib-utils)"
    exit 1
fi
free_port() { "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
listening() { "$python" -c "import socket, sys; socket.create_connection(('127.0.0.1', $1), timeout=1)" 2>/dev/null; }
# start_rotctld LIMITS: the dummy on a free port ($rot), its log in $work/rot.log.
start_rotctld() {
    rot=$(free_port)
    rotctld -m 1 -T 127.0.0.1 -t "$rot" --set-conf="$1" -vvvv > "$work"/rot.log 2>&1 &
    daemons+=($!)
    within listening "$rot"
}
ask() { "$python" "$here"/ask_daemon.py "$@"; }
row_matches() { matches "$(row "$1")" "$2"; }
near() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { x = a - b; if (x < 0) x = -x; exit !(x <= d) }'; }
# Polls for up to a minute and a half: whole passes at ten times real time.
within_pass() { for _ in $(seq 900); do "$@" && return 0; sleep 0.1; done; return 1; }
# The positions sent, "AZ EL" a line, and the parks, from the dummy's log.
sent() { sed -n 's/^rot_set_position called az=\([-0-9.]*\) el=\([-0-9.]*\).*/\1 \2/p' "$work"/rot.log; }
parks() { grep -c '^rot_park called' "$work"/rot.log; }

# A pass within a degree of the zenith, three hours from now.
"$python" - "$here" "$work" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
import make_sets
lines = make_sets.over(90021, 52.01, 0.12, time.time() + 3 * 3600, 64.0, 15.2)
open(sys.argv[2] + '/sat-id.dat', 'w').write('OVERHEAD 90021\n')
open(sys.argv[2] + '/keps.dat', 'w').write('OVERHEAD\n%s\n%s\n' % lines)
PY
pass_line=$(cd "$work" && "$bin" --passes --format csv home.qth 2>/dev/null | awk -F, 'NR > 1 && $6 + 0 > 85 { print; exit }')
epoch() { date -u -d "${1%Z}" +%s; }
rise=$(epoch "$(cut -d, -f3 <<< "$pass_line")")
set_at=$(epoch "$(cut -d, -f8 <<< "$pass_line")")
check "the made pass reaches within 5 degrees of the zenith" test -n "$pass_line"
shown_at() { date -u -d "$(row 2 | cut -c6-33 | sed 's/ UTC//')" +%s 2>/dev/null; }
clock_past() { local t; t=$(shown_at) && [ "$t" -ge "$1" ]; }

# --- parked 12 minutes before the rise (over --park-after 5), at the rise
# point before the rise, the pass with a floor of 3, parked after it.
start_rotctld min_az=0,max_az=360,min_el=0,max_el=90
at_text=$(date -u -d "@$((rise - 720))" '+%Y-%m-%d %H:%M:%S')
start "$(run_bw --at "\"$at_text\"" --speed 10 --live-control --rotator "$rot" --follow OVERHEAD \
    --rotator-floor 3 --park 180,45 --park-after 5 home.qth)"
check "the table runs on the simulated clock" wait_for 'SIMULATED x10'
parked_now() { sent | tail -1 | grep -qx '180.00 45.00'; }
check "parked while the rise is over 5 minutes away" within parked_now
check "row 17: parked" within row_matches 17 '^Rotator parked'
check "the clock comes within 20 s of the rise" within_pass clock_past $((rise - 20))
t=$(shown_at)
check "  (still before the rise)" test "$t" -lt "$rise"
last=$(sent | tail -1)
check "by then the rise point sent, at the floor" near "${last#* }" 3 0.01
at_rise() { local p; p=$(ask "$rot" p) && near "${p% *}" "${last% *}" 1 && near "${p#* }" "${last#* }" 1; }
check "the antenna at the rise point before the rise" at_rise
before=$(sent | wc -l)
check "the pass goes by" within_pass clock_past $((set_at + 5))
during=$(( $(sent | wc -l) - before ))
echo "positions sent through the pass: $during (interval 1 s)"
above_floor() { sent | awk '$2 < 3 { bad = 1 } END { exit bad }'; }
check "no elevation below the floor of 3 was sent" above_floor
check "parked after the pass" within_pass parked_now
quit() { tm send-keys -t "$pane" q; within shows '^status=[0-9]'; }
quit
check "a quit key: status 0" shows 'status=0'
stop_daemons

# --- the daemon's own park: at a quit key and at a signal that ends it
start_rotctld min_az=-180,max_az=450,min_el=0,max_el=90
start "$(run_bw --rotator "$rot" --follow OVERHEAD --park daemon home.qth)"
check "row 17: the rotator" within row_matches 17 '^Rotator '
quit
check "K at a quit key" within test "$(parks)" -ge 1
p0=$(parks)
start "$(run_bw --rotator "$rot" --follow OVERHEAD --park daemon home.qth)"
check "row 17: the rotator again" within row_matches 17 '^Rotator '
kill -TERM "$(pid_of_run)"
check "a signal: status 143" within shows 'status=143'
check "K at a signal that ends it" test "$(parks)" -gt "$p0"
stop_daemons

finish rotator
