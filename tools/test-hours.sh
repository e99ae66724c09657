#!/usr/bin/env bash
# Runs the terminal tests (tests/terminal.sh and every tests/term_*.sh) and
# the reference tests under libfaketime at four instants of tomorrow, each at
# another hour and minute, one of them a few minutes before midnight so that
# passes run into the next day, so that a check that depends on the time of
# day fails here rather than at random.  The four instants run side by side
# (each script has its own tmux server, folder and ports); within an instant
# the scripts run one after another.  Uses the normal build (the
# AddressSanitizer runtime will not start under libfaketime).
#   usage: tools/test-hours.sh   (after tools/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
# faketime's wrapper leaves its semaphore and shared memory behind when it is
# killed, named by its process number; a later wrapper that gets the same
# number fails ("sem_open: File exists").  Those of processes gone are removed.
for left in /dev/shm/sem.faketime_sem_* /dev/shm/faketime_shm_*; do
    [ -e "$left" ] || continue
    kill -0 "${left##*_}" 2>/dev/null || rm -f "$left"
done
day=$(date -u -d tomorrow +%F)
logs=build/hours
rm -rf "$logs"
mkdir -p "$logs"

# Every check of one instant, one after another; a line per check in
# $logs/HHMM.summary, the whole output of a failing one in $logs/HHMM.fail.
one_instant() {
    local at=$1 out=$logs/${1/:/} b=$PWD/build
    local -a checks=()
    local script
    for script in tests/terminal.sh tests/term_*.sh; do
        [ -f "$script" ] && checks+=("bash $script build/birdwatch example")
    done
    checks+=("/usr/bin/python3 tests/reference.py $b/look"
             "/usr/bin/python3 tests/passes_reference.py $b/birdwatch $b/look"
             "/usr/bin/python3 tests/stations_reference.py $b/birdwatch")
    local check
    for check in "${checks[@]}"; do
        if TZ=UTC faketime -f "@$day $at:00" $check > "$out.log" 2>&1; then
            echo "ok   $check at $day $at UTC: $(tail -n 1 "$out.log")" >> "$out.summary"
        else
            echo "FAIL $check at $day $at UTC" >> "$out.summary"
            { echo "== $check at $day $at UTC"; cat "$out.log"; } >> "$out.fail"
        fi
    done
}

pids=()
for at in "03:07" "09:23" "15:41" "23:48"; do
    one_instant "$at" &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done
cat "$logs"/*.summary
if ls "$logs"/*.fail > /dev/null 2>&1; then
    cat "$logs"/*.fail
    # The failing checks and runs named again last, for a log cut short.
    grep -h -e '^FAIL' -e '^failed: ' -e '^== ' "$logs"/*.summary "$logs"/*.fail
    exit 1
fi
