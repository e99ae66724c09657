#!/usr/bin/env bash
# Builds the libFuzzer target over the catalogue loading (and the propagation
# of every set it keeps, under both models) and the transponder files' two
# readers with clang and runs
# it for a bounded time.   usage: tools/fuzz.sh [SECONDS]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build-fuzz
mkdir -p "$out/corpus"
clang++ -std=c++17 -O1 -g -Wall -Wextra -Wshadow -Werror -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I. \
    tests/fuzz_load.cpp model/*.cpp observer/*.cpp console/inputs/satlist.cpp console/inputs/catalogue.cpp console/inputs/report.cpp \
    console/inputs/transponders.cpp console/inputs/sources.cpp console/inputs/folder.cpp \
    -lsimdjson -lpugixml -o "$out/fuzz_load"
# Seeds: the example files, and the two joined as list NUL element file;
# the first example sets as OMM CSV, JSON and XML, with the list.
cp example/sat-id.dat "$out/corpus/seed-list"
cp example/keps.dat "$out/corpus/seed-keps"
{ cat example/sat-id.dat; printf '\0'; cat example/keps.dat; } > "$out/corpus/seed-both"
for format in csv json xml; do
    { printf 'ISS 25544 145.8 437.8\nCSS 48274\nHST 20580\0'; cat tests/omm/seed.$format; } > "$out/corpus/seed-$format"
done
# The transponder files: the example's, and a SatNOGS list.
cp example/transponders.dat "$out/corpus/seed-transponders"
cp tests/transponders/satnogs.json "$out/corpus/seed-satnogs"
# The files of tests/fuzz: starts like another format's, lone CR line ends,
# many columns, values cut by a comment, fields out of range, offsets and a
# leap second in epochs.
for file in tests/fuzz/*; do
    { printf 'ISS 25544 145.8 437.8\nCSS 48274\nHST 20580\0'; cat "$file"; } > "$out/corpus/seed-$(basename "$file")"
done
# Sets that do not pair up, and lines padded far past their fields.
{ printf 'ISS 25544\nCSS 48274\n\0'; sed -n 2p example/keps.dat; sed -n 4,6p example/keps.dat
  sed -n 2p example/keps.dat; sed -n 5p example/keps.dat
  sed -n 2,3p example/keps.dat | awk '{ printf "%s%300s\n", $0, "" }'; } > "$out/corpus/seed-pairs"
"$out/fuzz_load" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$out/corpus" 2>&1 | tail -n 25
