#!/usr/bin/env bash
# The load of a 30,000 record catalogue in each format, 250 satellites
# listed (tools/make-catalogue.py, in a temporary folder), each in a process
# of its own: the median wall time (of the whole process, its start
# included) and peak memory of ROUNDS rounds, beside the
# file's reading alone and simdjson's and pugixml's own reading of the JSON
# and XML (build/load_once).  With OTHER, another build's load_once (an
# older version's, say) loads the same files in the same rounds.
#   usage: tools/bench-load.sh [--records N] [--rounds ROUNDS] [OTHER]   (after tools/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
records=30000 rounds=5
while [ $# -gt 0 ]; do
    case "$1" in
    --records) records=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) break ;;
    esac
done
ours=$(realpath build/load_once)
other=${1:+$(realpath "$1")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in tle csv json xml; do
    mkdir "$work/$f"
    /usr/bin/python3 tools/make-catalogue.py "$f" "$records" "$work/$f"
done
# Each case: a label, then the command; run in turn, round after round.
cases=()
for f in tle csv json xml; do
    cases+=("load $f|$ours load $work/$f/sat-id.dat $work/$f/keps.$f")
    [ -n "$other" ] && cases+=("load $f (other)|$other load $work/$f/sat-id.dat $work/$f/keps.$f")
done
cases+=("read json|$ours read $work/json/keps.json" "simdjson json|$ours simdjson $work/json/keps.json"
        "read xml|$ours read $work/xml/keps.xml" "pugixml xml|$ours pugixml $work/xml/keps.xml")
for ((r = 0; r < rounds; r++)); do
    for k in "${!cases[@]}"; do
        start=$(date +%s%N)
        /usr/bin/time -f '%M' -o "$work/t" ${cases[$k]#*|} >/dev/null
        end=$(date +%s%N)
        echo "$k $(((end - start) / 1000)) $(cat "$work/t")" >>"$work/times"
    done
done
printf '%-20s %10s %10s\n' case ms 'peak MB'
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for k in "${!cases[@]}"; do
    t=$(awk -v k="$k" '$1 == k { print $2 }' "$work/times" | median)
    m=$(awk -v k="$k" '$1 == k { print $3 }' "$work/times" | median)
    printf '%-20s %10.1f %10.1f\n' "${cases[$k]%%|*}" "$(echo "$t" | awk '{ print $1 / 1000 }')" \
        "$(echo "$m" | awk '{ print $1 / 1024 }')"
done
for f in csv json xml; do
    printf '%-20s %21.1f\n' "file $f MB" "$(du -k "$work/$f/keps.$f" | awk '{ print $1 / 1024 }')"
done
