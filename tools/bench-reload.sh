#!/usr/bin/env bash
# The largest gap between frames while an element file is read again, for
# the catalogues that take longest: 30,000 records as JSON and as XML, and
# 200 MB of JSON, made from made sets by tools/make-catalogue.py in a
# temporary folder (removed at the end).  Prints, for each, the largest gap
# (40 ms when no frame was late), the longest time a frame spent on the
# files, and the time the reading took (bench/bench_reload.cpp).
#   usage: tools/bench-reload.sh [BENCHMARKS]   (after tools/test.sh; default build/benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."
bench=$(realpath "${1:-build/benchmarks}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for case in "json 30000" "xml 30000" "json --megabytes 200"; do
    set -- $case
    dir="$work/$1-${*: -1}"
    mkdir "$dir"
    /usr/bin/python3 tools/make-catalogue.py "$@" "$dir"
    size=$(du -m "$dir/keps.$1" | cut -f1)
    printf '%-24s %5d MB  ' "$case" "$size"
    BIRDWATCH_RELOAD_FOLDER="$dir" "$bench" --benchmark_filter=ReloadFrameGap --benchmark_format=csv 2>/dev/null |
        awk -F, 'NR > 1 { printf "largest gap %8.1f ms   longest look %8.1f ms   reload %8.1f ms\n", $(NF - 2), $(NF - 1), $NF }'
    rm -rf "$dir"
done
