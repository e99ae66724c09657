#!/usr/bin/env bash
# The command line and the folders of the real program: options in every
# form and place, the usage errors with their messages and status, and the
# files found in the data folder, also from a folder that cannot be written.
#   usage: term_options.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"
manual=$here/../birdwatch.1

sgp4_named() { shows '^ Orbit model: SGP4 with its deep-space part$'; }
sgp_named() { shows '^ Orbit model: SGP (Spacetrack Report No. 3)$'; }

# --- the model in every form, before or after the station file
for line in "home.qth --model sgp4" "--model=sgp4 home.qth" "-m sgp4 home.qth" "home.qth -msgp4"; do
    start "$(run_bw $line)"
    check "$line: the table" wait_for '^ISS  '
    tm send-keys -t "$pane" q
    check "$line: ends with status 0" wait_for 'status=0'
    check "$line: SGP4 named in the report" sgp4_named
done
# "--" ends the options: what follows is the station file, whatever it looks like.
cp "$work"/home.qth "$work"/-m
start "$(run_bw -m sgp4 -- -m)"
check "-- then -m: the table" wait_for '^ISS  '
check "-- then -m: the station file -m on row 1" test "$(row 1 | cut -c1-41)" = "$(printf '%18s%-23s' '' -m)"
tm send-keys -t "$pane" q
check "-- then -m: status 0, SGP4 from the -m before --" within sgp4_named
start "$(run_bw home.qth --model sgp)"
wait_for '^ISS  ' >/dev/null
tm send-keys -t "$pane" q
check "--model sgp: SGP named" within sgp_named

# --- usage errors: the message, the hint, status 2, nothing on the terminal
ln -s "$bin" "$work"/sattrack
try="Try 'birdwatch --help' for more information."
while IFS='|' read -r what line message; do
    (cd "$work" && eval "./sattrack $line" > out.txt 2> err.txt < /dev/null); rc=$?
    check "$what: status 2" test "$rc" = 2
    check "$what: the message" test "$(cat "$work"/err.txt)" = "$message"$'\n'"$try"
    check "$what: nothing on the standard output" test ! -s "$work"/out.txt
done <<'CASES'
an unknown long option|--frobnicate home.qth|./sattrack: unrecognized option '--frobnicate'
an unknown short option|home.qth -x|./sattrack: invalid option -- 'x'
--model without its value|home.qth --model|./sattrack: option '--model' requires an argument
-m without its value|-m|./sattrack: option requires an argument -- 'm'
--folder without its value|home.qth --folder|./sattrack: option '--folder' requires an argument
a model that is none|--model foo home.qth|birdwatch: --model takes sgp or sgp4, not foo
-V with a value|--version=1|./sattrack: option '--version' doesn't allow an argument
two station files|home.qth other.qth|birdwatch: more than one station file given
two station files around an option|home.qth -m sgp4 other.qth|birdwatch: more than one station file given
CASES
"$bin" --frobnicate 2> "$work"/err.txt; rc=$?
check "the program named as invoked, by its path" grep -qx "$bin: unrecognized option '--frobnicate'" "$work"/err.txt
check "... status 2" test "$rc" = 2
check "-V: the version, status 0" matches "$("$bin" -V home.qth; echo "status=$?")" $'^birdwatch [0-9.]+\nstatus=0$'
# The whole help read before its first line is taken: a reader that stops
# early (head) leaves a program still writing to die of SIGPIPE, as any
# would, whenever a busy machine runs the reader first.
help_status() { local out rc; out=$("$bin" "$@"); rc=$?; printf '%s\nstatus=%s\n' "${out%%$'\n'*}" "$rc"; }
check "-h: the usage, status 0" matches "$(help_status home.qth -h)" \
    $'^usage: birdwatch \\[OPTION\\]\\.\\.\\. \\[STATION-FILE\\]\nstatus=0$'

# --- every option of the table in options.cpp: in --help, in the manual
# page's OPTIONS, and those with a letter in its SYNOPSIS
table=$(sed -n '/^} options\[\] = {$/,/^};$/p' "$here"/../console/options.cpp |
        sed -n "s/^ *{\"\([a-z-]*\)\", \('\(.\)'\|0\),.*/\1 \3/p")
check "the options table read" test "$(printf '%s\n' "$table" | wc -l)" -ge 4
help=$("$bin" --help)
if command -v groff > /dev/null; then
    page=$(groff -man -Tascii -P-cbou -ww "$manual" 2>/dev/null)
    # A section runs from its heading to the next heading (a line in capitals).
    section() { printf '%s\n' "$page" | awk -v want="$1" '/^[A-Z][A-Z ]*$/ { on = $0 == want } on'; }
    synopsis=$(section SYNOPSIS)
    listed=$(section OPTIONS)
fi
while read -r name letter; do
    form="--$name"; [ -n "$letter" ] && form="-$letter, --$name"
    check "$form in --help" grep -q -- "^  $form\b\|^      $form\b" <<< "$help"
    if [ -n "${page:-}" ]; then
        check "$form in the manual's OPTIONS" grep -q -- "^ *$form\b" <<< "$listed"
        [ -z "$letter" ] || check "-$letter in the manual's SYNOPSIS" grep -q -- "-$letter\b" <<< "$synopsis"
    fi
done <<< "$table"

# --- the data folder: --folder, the configuration folder, the station file in it
data=$work/config/birdwatch
mkdir -p "$data" "$work"/elsewhere
cp "$example"/sat-id.dat "$example"/keps.dat "$example"/home.qth "$data"/
start "cd '$work/elsewhere' && XDG_CONFIG_HOME='$work/config' '$bin' home.qth; echo status=\$?"
check "from another folder: the files of \$XDG_CONFIG_HOME/birdwatch" wait_for '^ISS  '
check "... and its station file, named on row 1" test "$(row 1 | cut -c1-41)" = "$(printf '%15s%-26s' '' home.qth)"
check "... the folder named in the report" shows "^ Satellites and element sets from $data\$"
tm send-keys -t "$pane" q
check "... ends with status 0" wait_for 'status=0'
check "... the folder named in the messages kept" shows "^ Satellites and element sets from $data\$"
start "cd '$work/elsewhere' && XDG_CONFIG_HOME= HOME='$work/nohome' '$bin' -d '$data'; echo status=\$?"
check "-d DIR, no station file: asked for" wait_for 'Station data found in file:'
tm send-keys -t "$pane" home.qth Enter
check "-d DIR: a name typed at the prompt found in DIR" wait_for '^ISS  '
tm send-keys -t "$pane" q
check "-d DIR: status 0" wait_for 'status=0'
mkdir -p "$work"/nohome/.config/birdwatch
(cd "$work"/elsewhere && XDG_CONFIG_HOME= HOME="$work"/nohome "$bin" home.qth > out.txt 2> err.txt < /dev/null); rc=$?
check "no sat-id.dat anywhere: status 1" test "$rc" = 1
check "no sat-id.dat anywhere: the folders named, the real path" test "$(cat "$work"/elsewhere/err.txt)" = \
    "birdwatch: no sat-id.dat in the current folder or in $work/nohome/.config/birdwatch"
(cd "$work"/elsewhere && "$bin" --folder "$work"/nohome home.qth > out.txt 2> err.txt < /dev/null); rc=$?
check "--folder without sat-id.dat: status 1" test "$rc" = 1
check "--folder without sat-id.dat: its path" grep -qx "birdwatch: cannot open $work/nohome/sat-id.dat: No such file or directory" \
    "$work"/elsewhere/err.txt

# --- a folder that cannot be written, as an installed package's examples:
# nothing in it is made or changed, run in it or named by --folder
ro=$work/examples
mkdir "$ro"
cp "$example"/sat-id.dat "$example"/keps.dat "$example"/home.qth "$ro"/
chmod a-w "$ro" "$ro"/*
listing() { (cd "$ro" && find . -printf '%p %s %T@ %C@\n' | sort); }
before=$(listing)
sleep 0.01
for way in "cd '$ro' && '$bin' home.qth" "cd '$work/elsewhere' && '$bin' -d '$ro' home.qth"; do
    start "$way; echo status=\$?"
    check "read-only folder ($way): the table" wait_for '^ISS  '
    sleep 1.5   # a second's checks of the station file and beyond
    tm send-keys -t "$pane" q
    check "read-only folder ($way): status 0" wait_for 'status=0'
    if [ "$way" = "${way#cd \'$ro\'}" ]; then
        check "read-only folder named by -d: named in the report" shows "^ Satellites and element sets from $ro\$"
    else
        check "read-only folder as the current one: no line naming it" test -z "$(screen | grep 'Satellites and element sets from')"
    fi
done
check "read-only folder: nothing made or changed in it" test "$(listing)" = "$before"
chmod -R u+w "$ro"

finish options
