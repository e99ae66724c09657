#!/usr/bin/env bash
# The load of a 30,000 record catalogue in each format, 250 satellites
# listed (or LISTED of them; tools/make-catalogue.py, in a temporary folder), each in a process
# of its own: the median wall time (of the whole process, its start
# included) and peak memory of ROUNDS rounds, beside the
# file's reading alone and simdjson's and pugixml's own reading of the JSON
# and XML (build/load_once); then the first frame of the real program on
# each file in tmux: from its start to the first satellite's row on the
# screen (tmux's own capture included, some milliseconds).  With OTHER,
# another build's load_once (an older version's, say) loads the same files
# in the same rounds, and with OTHER_PROGRAM its program starts on them.
#   usage: tools/bench-load.sh [--records N] [--listed LISTED] [--rounds ROUNDS] [OTHER [OTHER_PROGRAM]]   (after tools/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
records=30000 rounds=5 listed=250
while [ $# -gt 0 ]; do
    case "$1" in
    --records) records=$2; shift 2 ;;
    --listed) listed=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    *) break ;;
    esac
done
ours=$(realpath build/load_once)
other=${1:+$(realpath "$1")}
other_program=${2:+$(realpath "$2")}
work=$(mktemp -d)
sock=birdwatch-load-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
trap 'tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
for f in tle csv json xml; do
    mkdir "$work/$f"
    /usr/bin/python3 tools/make-catalogue.py --listed "$listed" "$f" "$records" "$work/$f"
    cp example/home.qth "$work/$f/"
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

# The first frame: the program started in a fresh tmux pane, until row 5
# shows the list's first satellite (SAT 1, as make-catalogue.py names it).
first_frame() {
    local bin=$1 f=$2 start end
    tm kill-server 2>/dev/null || true
    start=$(date +%s%N)
    tm new-session -d -s load -x 80 -y 25 "cd '$work/$f' && HOME='$work/$f' '$bin' -e keps.$f home.qth 2>/dev/null; sleep 100000"
    until tm capture-pane -t load -p 2>/dev/null | sed -n 5p | grep -q '^SAT'; do
        [ $(( $(date +%s%N) - start )) -gt 20000000000 ] && break
    done
    end=$(date +%s%N)
    tm kill-server 2>/dev/null || true
    echo $(((end - start) / 1000))
}
programs=("$(realpath build/birdwatch)")
labels=(program)
[ -n "$other_program" ] && programs+=("$other_program") && labels+=(other)
for f in tle csv json xml; do
    for k in "${!programs[@]}"; do
        for ((r = 0; r < rounds; r++)); do
            first_frame "${programs[$k]}" "$f"
        done | median | awk -v label="first frame $f ${labels[$k]}" '{ printf "%-26s %4.1f ms\n", label, $1 / 1000 }'
    done
done
