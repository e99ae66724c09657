#!/usr/bin/env bash
# The tracking cycle's processor time beside its floor: the program and
# build/bare_loop (a bare curses loop that redraws 12 rows and the clock 25
# times a second, reads keys by poll and reads the station file once a row)
# each run in tmux by tools/bench-paced.sh, in turn, ROUNDS times (default
# 5), on the same folder; prints the medians (percent of one core, from
# schedstat) and their ratio.  With OTHER, another build of the program (an
# older version's, say) runs in the same rounds.
#   usage: tools/bench-cycle.sh [--folder DIR] [--rounds N] [--seconds S] [OTHER]   (after tools/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=example rounds=5 seconds=10
while [ $# -gt 0 ]; do
    case "$1" in
    --folder) folder=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    *) break ;;
    esac
done
bins=(build/birdwatch build/bare_loop)
labels=(program "bare loop")
if [ -n "${1:-}" ]; then
    bins+=("$1")
    labels+=(other)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((r = 0; r < rounds; r++)); do
    for k in "${!bins[@]}"; do
        bash tools/bench-paced.sh --folder "$folder" "${bins[$k]}" "$seconds" |
            sed -n 's/.*(\([0-9.]*\)% from schedstat.*/\1/p' >>"$work/$k"
    done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
floor=$(median "$work/1")
for k in "${!bins[@]}"; do
    m=$(median "$work/$k")
    printf '%-10s %8.3f%% of one core  %5.2fx the bare loop\n' "${labels[$k]}" "$m" "$(awk -v a="$m" -v b="$floor" 'BEGIN { print a / b }')"
done
