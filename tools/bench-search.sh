#!/bin/sh
# The pass search before and after a change, side by side in one run: the
# model's calls a pass found, by part (250 low orbits, a day, over the
# horizon plane and over hills), and the pass list's time for 250 and
# 2,500 low orbits over 7 days, and the search of a week's passes over the
# horizon plane, hills and a wall (whose ratios are the mask's cost), each
# benchmark of the two builds in turn.
#     usage: sh tools/bench-search.sh BEFORE/benchmarks AFTER/benchmarks
set -e
before=$1 after=$2
for bench in 'BM_CallsPerPass/mask:0$' 'BM_CallsPerPass/mask:1$' 'BM_PassListOfAWeek/sats:250$' \
             'BM_PassListOfAWeek/sats:2500$' 'BM_PassSearchMasked/geo:0/mask:0$' 'BM_PassSearchMasked/geo:0/mask:1$' \
             'BM_PassSearchMasked/geo:0/mask:2$'; do
    for side in before after; do
        eval binary=\$$side
        printf '%-7s ' "$side"
        "$binary" --benchmark_filter="$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
            2>/dev/null | grep '_median'
    done
done
