#!/usr/bin/env bash
# Builds everything, a warning being an error, and runs every test: unit
# tests and the real program in a terminal.  With --sanitize, in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
dir=build
flags=()
if [ "${1:-}" = --sanitize ]; then
    dir=build-asan
    flags=(-DBIRDWATCH_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$dir" -DBIRDWATCH_TESTS=ON -DBIRDWATCH_WERROR=ON "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
cd "$dir"
ctest --output-on-failure -j "$(nproc)"
# The unit tests once more, in an order of their own: a test that passes only
# after another (on state one left) fails here.  The seed (1 to 99999, as
# gtest takes it; BIRDWATCH_SEED sets it) is printed, so that the order can
# be run again.
seed=${BIRDWATCH_SEED:-$((RANDOM % 99999 + 1))}
echo "Unit tests in shuffled order, seed $seed"
./unit_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1
