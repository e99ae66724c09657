#!/usr/bin/env bash
# Builds birdwatch and starts it on the example folder's files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh run
cmake -S . -B build -DBIRDWATCH_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target birdwatch
cd example
exec ../build/birdwatch home.qth
