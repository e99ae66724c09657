#!/usr/bin/env bash
# Runs the whole suite several times in a row on a machine kept busy, and
# names each test that failed with its output: a test that holds only on an
# idle machine blocks a landing at random.
#   usage: tools/test-loaded.sh [--runs N] [--load cpu|suite] [BUILD_DIR]
#   --runs N     runs in a row (10 by default); stops at none, reports all
#   --load cpu   stress-ng --cpu on every core beside the suite (default)
#   --load suite a second copy of the suite beside it, in a copy of the build
#   BUILD_DIR    an already built test build (build/ by default; built here
#                when missing)
# Exit status: 0 when every run passed, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=10
load=cpu
dir=build
while [ $# -gt 0 ]; do
    case $1 in
        --runs) runs=$2; shift 2 ;;
        --load) load=$2; shift 2 ;;
        -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
        *) dir=$1; shift ;;
    esac
done
case $load in cpu|suite) ;; *) echo "--load is cpu or suite" >&2; exit 2 ;; esac
case $runs in ''|*[!0-9]*) echo "--runs takes a whole number" >&2; exit 2 ;; esac

bash tools/deps.sh loaded
if [ ! -x "$dir/unit_tests" ]; then
    cmake -S . -B "$dir" -DBIRDWATCH_TESTS=ON -DBIRDWATCH_WERROR=ON >/dev/null
    cmake --build "$dir" -j "$(nproc)"
fi
dir=$(realpath "$dir")
logs=$(mktemp -d)
busy=()
stop_load() {
    local p
    for p in "${busy[@]}"; do kill -- "-$p" 2>/dev/null || true; done
    for p in "${busy[@]}"; do wait "$p" 2>/dev/null || true; done
    busy=()
}
trap 'stop_load; rm -rf "$logs"' EXIT

# The load runs in a process group of its own, so that stopping it stops
# every process it started.
start_load() {
    if [ "$load" = cpu ]; then
        setsid stress-ng --cpu "$(nproc)" --quiet >/dev/null 2>&1 &
    else
        rm -rf "$logs/beside"
        cp -a "$dir" "$logs/beside"
        setsid bash -c 'cd "$1" && while :; do ctest -j "$(nproc)" >/dev/null 2>&1; done' _ "$logs/beside" &
    fi
    busy+=($!)
}

failed_runs=0
declare -A failures=()
for run in $(seq "$runs"); do
    start_load
    start=$SECONDS
    status=0
    (cd "$dir" && ctest -j "$(nproc)" --output-on-failure >"$logs/run$run.log" 2>&1) || status=$?
    stop_load
    if [ $status -eq 0 ]; then
        echo "run $run of $runs: passed in $((SECONDS - start)) s"
        continue
    fi
    failed_runs=$((failed_runs + 1))
    names=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$logs/run$run.log" | sort -u)
    echo "run $run of $runs: FAILED (ctest status $status) in $((SECONDS - start)) s: ${names:-no test named}"
    for n in $names; do failures[$n]=$(( ${failures[$n]:-0} + 1 )); done
    # Each failed test's own output, as ctest printed it.
    for n in $names; do
        echo "----- $n (run $run) -----"
        awk -v n="$n" '
            /^ *Start +[0-9]+: / || /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { on = 0 }
            $0 ~ "Test +#[0-9]+: " n " " && /\*\*\*|Failed|Timeout|Exception/ { on = 1 }
            on { print }' "$logs/run$run.log" > "$logs/one.log"
        # What failed first (the checks' FAIL lines, gtest's failures), then
        # how the output ended.
        grep -E 'FAIL|Failure|Error|error:' "$logs/one.log" | head -n 20 || true
        echo "  ..."
        tail -n 30 "$logs/one.log"
    done
done
echo "$((runs - failed_runs)) of $runs loaded runs passed ($load load)"
for n in "${!failures[@]}"; do echo "  $n failed in ${failures[$n]} run(s)"; done
[ $failed_runs -eq 0 ]
