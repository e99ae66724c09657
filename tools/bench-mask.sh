#!/bin/sh
# The mask's cost in the pass search, counted in instructions, which do not
# vary from run to run as times do on a busy machine: callgrind (Debian's
# valgrind) runs each of the week's searches of BM_PassSearchMasked over
# the horizon plane, hills and a wall, and the instructions of one search
# are printed with their ratio to the plane's.
#     usage: sh tools/bench-mask.sh [BENCHMARKS]   (default build/benchmarks)
set -e
binary=${1:-build/benchmarks}
command -v valgrind >/dev/null || { echo "valgrind is needed (apt-get install valgrind)"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
plane=
for mask in 0 1 2; do
    valgrind --tool=callgrind --callgrind-out-file="$out/$mask" "$binary" \
        --benchmark_filter="BM_PassSearchMasked/geo:0/mask:$mask\$" --benchmark_min_time=0.2 >/dev/null 2>&1
    # The benchmark's own instructions and its calls of find_pass, one more
    # a search than the passes it counts.
    line=$(callgrind_annotate --inclusive=yes --tree=calling "$out/$mask" 2>/dev/null |
        grep -A1 '\*  .*BM_PassSearchMasked' | tail -1)
    passes=$("$binary" --benchmark_filter="BM_PassSearchMasked/geo:0/mask:$mask\$" --benchmark_min_time=0.01 2>/dev/null |
        grep -o 'passes=[0-9]*' | cut -d= -f2)
    per=$(echo "$line" | awk -v p="$passes" '{ gsub(",", "", $1); n = $0; sub(/.*\(/, "", n); sub(/x\).*/, "", n);
        gsub(",", "", n); printf "%.0f", $1 / (n / (p + 1)) }')
    [ -n "$plane" ] || plane=$per
    echo "$mask" "$per" "$plane" | awk '{ name = $1 == 0 ? "plane" : $1 == 1 ? "hills" : "wall";
        printf "%-6s %6.3f M instructions a week'\''s search  %.2f times the plane'\''s\n", name, $2 / 1e6, $2 / $3 }'
done
