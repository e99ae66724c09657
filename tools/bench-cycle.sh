#!/usr/bin/env bash
# The tracking cycle's processor time beside its floor: the program and
# build/bare_loop (a bare curses loop that redraws 12 rows and the clock 25
# times a second, reads keys by poll and reads the station file once a row)
# each run in tmux by tools/bench-paced.sh, in turn, ROUNDS times (default
# 5), on the same folder; prints the medians (percent of one core, from
# schedstat) and their ratio.  With OTHER, another build of the program (an
# older version's, say) runs in the same rounds.
# With --listed "N ...", instead of one folder, one element file of RECORDS
# made low orbits (default 30,000; tools/make-catalogue.py --low, in a
# temporary folder) under lists of each N of its satellites, spread through
# it: each program's figure for each length, and its ratio to its own
# figure for the first.  --paced passes flags to bench-paced.sh (such as
# "--daemons", which follows the passes with hamlib's dummy rotator and
# radio) and --options passes options to the programs (such as
# "--udp-events 127.0.0.1:9", which announces every satellite's passes);
# --settle waits that many seconds after each start (default 1) before it
# measures.
#   usage: tools/bench-cycle.sh [--folder DIR | --listed "N ..." [--records RECORDS]] [--rounds N] [--seconds S]
#          [--settle S] [--paced FLAGS] [--options OPTIONS] [OTHER]   (after tools/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=example rounds=5 seconds=10 listed="" records=30000 settle=1 paced="" options=""
while [ $# -gt 0 ]; do
    case "$1" in
    --folder) folder=$2; shift 2 ;;
    --listed) listed=$2; shift 2 ;;
    --records) records=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    --paced) paced=$2; shift 2 ;;
    --options) options=$2; shift 2 ;;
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
folders=("$folder")
lengths=("")
if [ -n "$listed" ]; then
    /usr/bin/python3 tools/make-catalogue.py --low tle "$records" "$work" >/dev/null
    folders=() lengths=()
    for n in $listed; do
        mkdir "$work/$n"
        cp "$work"/keps.tle "$work/$n"/keps.dat
        cp example/home.qth "$work/$n"/
        awk -v n="$n" -v r="$records" 'BEGIN { for (k = 0; k < n; k++)
            printf "SAT%d %d 145.8\n", k, 1 + int(k * (r - 1) / (n > 1 ? n - 1 : 1)) }' > "$work/$n"/sat-id.dat
        folders+=("$work/$n")
        lengths+=("$n")
    done
fi
for ((r = 0; r < rounds; r++)); do
    for f in "${!folders[@]}"; do
        for k in "${!bins[@]}"; do
            # The bare loop's floor does not depend on the list: once a round.
            [ "$k" = 1 ] && [ "$f" != 0 ] && continue
            extra=$options
            [ "$k" = 1 ] && extra=""
            bash tools/bench-paced.sh --folder "${folders[$f]}" --settle "$settle" $paced "${bins[$k]}" "$seconds" $extra |
                sed -n 's/.*(\([0-9.]*\)% from schedstat.*/\1/p' >>"$work/$f.$k"
        done
    done
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
floor=$(median "$work/0.1")
for f in "${!folders[@]}"; do
    for k in "${!bins[@]}"; do
        [ "$k" = 1 ] && [ "$f" != 0 ] && continue
        m=$(median "$work/$f.$k")
        first=$(median "$work/0.$k")
        label=${labels[$k]}
        [ -n "${lengths[$f]}" ] && [ "$k" != 1 ] && label="$label, ${lengths[$f]} listed"
        printf '%-24s %8.3f%% of one core  %5.2fx the bare loop' "$label" "$m" "$(awk -v a="$m" -v b="$floor" 'BEGIN { print a / b }')"
        [ -n "${lengths[$f]}" ] && [ "$k" != 1 ] &&
            printf '  %5.2fx its %s listed' "$(awk -v a="$m" -v b="$first" 'BEGIN { print a / b }')" "${lengths[0]}"
        printf '\n'
    done
done
