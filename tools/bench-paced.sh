#!/usr/bin/env bash
# The paced cycle of the real program: runs it in tmux on the example folder
# (a full page of 12 satellites) and prints, over SECONDS (default 10), its
# processor time as a share of one core (utime plus stime from /proc), its
# wake-ups a second (voluntary context switches), and how soon a key acts:
# a scroll key shows on the screen, a quit key ends the program.
# With --daemons it starts hamlib's dummy rotator and radio (rotctld and
# rigctld, -m 1) on free ports of 127.0.0.1, steers and tunes through them
# (--rotator, --radio) and stops them by their pid at the end; with --vfos
# as well, rigctld runs with --vfo and the radio tunes two receivers
# (--radio-vfos Sub,Main), the downlink and the uplink of the followed
# satellite's transponder (such as --follow RS-44 among the OPTIONS).  With
# --frames it then watches the program's polls with strace for 5 s and
# prints the work between two frames' waits, largest and 99th percentile
# (strace's own cost included, the same with or without the daemons).
# With --settle S it waits S seconds after the start before it measures (1
# by default): a long list's first searches, spread over frames, done.
#   usage: tools/bench-paced.sh [--folder DIR] [--size COLSxROWS] [--daemons [--vfos]] [--frames] [--settle S] [BIRDWATCH] [SECONDS] [OPTIONS...]
#   (after tools/test.sh; OPTIONS go to the program, such as --model sgp4;
#   DIR holds sat-id.dat, keps.dat and home.qth (and transponders.dat when
#   it has one) to run on instead of the
#   example's; the terminal is 80x25 unless --size says otherwise, such as
#   132x43 for the sky plot)
set -euo pipefail
folder=example
size=80x25
daemons=0
frames=0
vfos=0
settle=1
while [ "${1:-}" = --folder ] || [ "${1:-}" = --size ] || [ "${1:-}" = --daemons ] || [ "${1:-}" = --frames ] ||
      [ "${1:-}" = --vfos ] || [ "${1:-}" = --settle ]; do
    case $1 in
        --settle) settle=$2; shift ;;
        --vfos) vfos=1 ;;
        --folder) folder=$(realpath "$2"); shift ;;
        --size) size=$2; shift ;;
        --daemons) daemons=1 ;;
        --frames) frames=1 ;;
    esac
    shift
done
cd "$(dirname "$0")/.."
bin=$(realpath "${1:-build/birdwatch}")
seconds=${2:-10}
shift 2 2>/dev/null || shift $#
options="$*"
sock=birdwatch-bench-$$
work=$(mktemp -d)
tm() { tmux -L "$sock" -f /dev/null "$@"; }
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
if [ "$daemons" = 1 ]; then
    free_port() { /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
    rot=$(free_port); rotctld -m 1 -T 127.0.0.1 -t "$rot" >/dev/null 2>&1 & pids+=($!)
    vfo_option=(); [ "$vfos" = 1 ] && vfo_option=(--vfo)
    rig=$(free_port); rigctld -m 1 -T 127.0.0.1 -t "$rig" "${vfo_option[@]}" >/dev/null 2>&1 & pids+=($!)
    sleep 0.5
    options="$options --rotator 127.0.0.1:$rot --radio 127.0.0.1:$rig"
    [ "$vfos" = 1 ] && options="$options --radio-vfos Sub,Main"
fi
cp "$folder"/sat-id.dat "$folder"/keps.dat "$folder"/home.qth "$work"/
[ -f "$folder"/transponders.dat ] && cp "$folder"/transponders.dat "$work"/
printf '#!/bin/sh\necho $$ > bw.pid\nexec "%s" "$@"\n' "$bin" > "$work"/bw
chmod +x "$work"/bw
tm new-session -d -s bench -x "${size%x*}" -y "${size#*x}" "cd '$work' && ./bw $options home.qth 2>/dev/null; sleep 100000"
for _ in $(seq 50); do [ -s "$work"/bw.pid ] && break; sleep 0.1; done
pid=$(cat "$work"/bw.pid)
sleep "$settle"   # past the start-up
hz=$(getconf CLK_TCK)
ticks() { awk '{ print $14 + $15 }' /proc/"$pid"/stat; }
run_ns() { awk '{ print $1 }' /proc/"$pid"/schedstat; }   # the same, in ns
wakes() { awk '/^voluntary_ctxt_switches/ { print $2 }' /proc/"$pid"/status; }
t0=$(ticks); n0=$(run_ns); w0=$(wakes); s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks); n1=$(run_ns); w1=$(wakes); s1=$(date +%s.%N)
awk -v t=$((t1 - t0)) -v n=$((n1 - n0)) -v w=$((w1 - w0)) -v s0="$s0" -v s1="$s1" -v hz="$hz" 'BEGIN {
    span = s1 - s0
    printf "paced cycle at '"$size"' over %.1f s: %.2f%% of one core as utime+stime (%.3f%% from schedstat), %.1f wake-ups a second\n",
        span, 100 * t / hz / span, 100 * n / 1e9 / span, w / span }'
if [ "$daemons" = 1 ]; then
    echo "row 17: $(tm capture-pane -t bench -p | sed -n 17p)"
fi

if [ "$frames" = 1 ]; then
    # A wait is a poll with a timeout above 0 (one wait may take several
    # when a socket wakes it); the work of a frame, from the end of a wait
    # to the start of the next.
    timeout -s INT 5 strace -ttt -T -e trace=poll -p "$pid" -o "$work"/polls 2>/dev/null || true
    awk '
        / poll\(/ && !/resumed/ {
            t = $1 + 0; match($0, /<[0-9.]+>$/); d = substr($0, RSTART + 1, RLENGTH - 2) + 0
            match($0, /\], [0-9]+, -?[0-9]+\) = /); split(substr($0, RSTART, RLENGTH), w, ", "); timeout = w[3] + 0
            if (timeout > 0) { if (ended) gaps[++count] = t - ended; ended = t + d }
        }
        END {
            if (count == 0) { print "frames: no waits seen"; exit }
            for (i = 1; i <= count; i++) for (j = i; j > 1 && gaps[j] < gaps[j-1]; j--) { x = gaps[j]; gaps[j] = gaps[j-1]; gaps[j-1] = x }
            printf "work between waits over %d frames: largest %.2f ms, 99th percentile %.2f ms, median %.2f ms (under strace)\n",
                count, 1000 * gaps[count], 1000 * gaps[int(count * 0.99)], 1000 * gaps[int(count / 2) + 1] }' "$work"/polls
fi

# How soon a key acts, from the moment tmux has passed it on: the page moves
# by one, so the name of row 6 comes to row 5 (unless the page cannot move).
name_on() { tm capture-pane -t bench -p | sed -n "$1p" | cut -c1-11; }
stamp() { date +%s%N; }
second=$(name_on 6)
k0=$(stamp); tm send-keys -t bench Up
until [ "$(name_on 5)" = "$second" ] || [ $(( $(stamp) - k0 )) -gt 5000000000 ]; do :; done
k1=$(stamp)
if [ "$(name_on 5)" = "$second" ]; then
    echo "scroll key to the moved page on the screen: $(( (k1 - k0) / 1000000 )) ms (tmux's own capture included)"
else
    echo "scroll key: the page did not move in 5 s (a page that holds every satellite cannot)"
fi
k0=$(stamp); tm send-keys -t bench x
while [ -d /proc/"$pid" ]; do :; done
k1=$(stamp)
echo "quit key to the end of the process: $(( (k1 - k0) / 1000000 )) ms"
