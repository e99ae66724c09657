#!/usr/bin/env bash
# The layering check catches a wrong include: a copy of the tree with one of
# each kind put in, at the top of a file, must fail with exactly those.
#   usage: tests/layers.sh SOURCE-ROOT
set -euo pipefail
root=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp -r "$root"/{model,observer,control,console} "$tree"

# A file, what is put in it, and the start of the report it gives.
cases=(
    'model/thetag.cpp|#include "observer/earth.h"|"observer/earth.h": model/ includes'
    'observer/sun.cpp|#include "control/link.h"|"control/link.h": observer/ includes'
    'control/pointing.cpp|#include "console/inputs/station.h"|"console/inputs/station.h": control/ includes'
    'console/terminal/conio.cpp|#include "console/table/screen.h"|"console/table/screen.h": console/terminal/ includes'
    'console/table/screen.cpp|#include <ncurses.h>|<ncurses.h>: only console/terminal/curses.cpp'
    'console/main.cpp|#include <ncursesw/curses.h>|<ncursesw/curses.h>: only console/terminal/curses.cpp'
    'observer/passes.cpp|#  include <netinet/in.h>|<netinet/in.h>: only control/'
    'console/inputs/update.cpp|#include <curl/curl.h>|<curl/curl.h>: only control/'
    'console/inputs/folder.cpp|#include "helpers.h"|"helpers.h" is not written from the source root'
    'console/inputs/satlist.cpp|#include "console/table/rows.h"|"console/table/rows.h": console/inputs/ includes'
    'console/passlist/passlist.cpp|#include "console/table/sky.h"|"console/table/sky.h": console/passlist/ includes'
    'console/table/sky.cpp|#include "console/passlist/passlist.h"|"console/passlist/passlist.h": console/table/ includes'
    'observer/clock.cpp|#include <model/keps.h>|<model/keps.h>: ours, to be written in quotes'
)
want=()
for c in "${cases[@]}"; do
    IFS='|' read -r file line report <<<"$c"
    sed -i "1i $line" "$tree/$file"
    want+=("$file:1: $report")
done

status=0
got=$(bash "$root/tools/check-layers.sh" "$tree" | sort) || status=$?
[ "$status" = 1 ] || { echo "exit status $status, not 1"; exit 1; }
[ "$(wc -l <<<"$got")" = "${#want[@]}" ] || { echo "not one report a wrong include:"; echo "$got"; exit 1; }
for w in "${want[@]}"; do
    grep -qF "$w" <<<"$got" || { echo "missing: $w"; echo "$got"; exit 1; }
done
