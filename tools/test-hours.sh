#!/usr/bin/env bash
# Runs the terminal tests (tests/terminal.sh and every tests/term_*.sh) under libfaketime at four instants of tomorrow, six
# hours apart and each at another minute, so that a check that depends on the
# time of day fails here rather than at random.  Uses the normal build (the
# AddressSanitizer runtime will not start under libfaketime).
#   usage: tools/test-hours.sh   (after tools/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
day=$(date -u -d tomorrow +%F)
status=0
for at in "03:07" "09:23" "15:41" "21:52"; do
    for script in tests/terminal.sh tests/term_*.sh; do
        [ -f "$script" ] || continue
        echo "== $script at $day $at UTC"
        if ! TZ=UTC faketime -f "@$day $at:00" bash "$script" build/birdwatch example > build/hours.log 2>&1; then
            cat build/hours.log
            status=1
        else
            tail -n 1 build/hours.log
        fi
    done
done
exit $status
