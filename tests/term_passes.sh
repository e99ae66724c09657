#!/usr/bin/env bash
# The pass list of the real program: printed without a terminal (a pipe,
# no controlling terminal), its format and order, its options in every
# form and their usage errors, the report and the prompt on the standard
# error; and, in tmux, the table's next rise is the list's.
#   usage: term_passes.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

# Sets made for the moment of the test, before the example's: one over the
# station ten minutes on, one geostationary in view, one below the horizon.
now=$(date -u +%s)
$python - "$here" "$work" "$now" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_sets
work, now = sys.argv[2], int(sys.argv[3])
sets = [('SOON', make_sets.over(90001, 52.2053, 0.1218, now + 600, 65.0, 15.5)),
        ('UP', make_sets.geo(90002, 10.0, now)), ('DOWN', make_sets.geo(90003, 180.0, now))]
listed = open(work + '/sat-id.dat').read()
with open(work + '/sat-id.dat', 'w') as f:
    f.write(''.join('%s %d\n' % (name, 90001 + k) for k, (name, _) in enumerate(sets)) + listed)
with open(work + '/keps.dat', 'a') as f:
    f.write(''.join(name + '\n' + lines[0] + '\n' + lines[1] + '\n' for name, lines in sets))
PY
start_text=$(date -u -d "@$now" '+%F %T')
list() { (cd "$work" && setsid "$bin" --passes "$@" < /dev/null > out.txt 2> err.txt); }

# --- no terminal: standard input, output and error are files, no controlling terminal
list --start "$start_text" home.qth; rc=$?
check "no terminal: status 0" test "$rc" = 0
check "the header line begins with Satellite" test "$(head -1 "$work"/out.txt | cut -c1-9)" = Satellite
line_form='^[^ ]+ +[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} +[0-9]+\.[0-9] +[0-9]+\.[0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} +[0-9]+\.[0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} +([0-9]+\.[0-9]|-----) ([0-9]{2}:[0-9]{2}|[0-9]+:[0-9]{2}:[0-9]{2}) [VDE]$'
check "every other line a pass in the list's form" test "$(tail -n +2 "$work"/out.txt | grep -cvE "$line_form")" = 0
check "passes of several satellites" test "$(tail -n +2 "$work"/out.txt | awk '{ print $1 }' | sort -u | wc -l)" -ge 10
check "in order of rise" cmp -s <(tail -n +2 "$work"/out.txt | awk '{ print $2, $3 }') \
    <(tail -n +2 "$work"/out.txt | awk '{ print $2, $3 }' | sort -s)
check "no escape sequence on the standard output" test "$(grep -c $'\e' "$work"/out.txt)" = 0
check "the start-up report on the standard error" grep -qx ' Orbit model: SGP (Spacetrack Report No. 3)' "$work"/err.txt
check "... as plain text, a line each, no loading line" plain_report "$work"/err.txt
check "always up: one line from the start to its end, 24 hours" \
    grep -qE "^UP +${start_text} .* ${start_text#* } +[0-9.]+ 24:00:00 [VDE]$" "$work"/out.txt
check "never up: no line" test "$(grep -c '^DOWN ' "$work"/out.txt)" = 0
cp "$work"/out.txt "$work"/day.txt

# --- the options in every form give the same list
same_list() { list "$@" home.qth && cmp -s "$work"/out.txt "$work"/day.txt; }
check "--start with a T, --hours=24" same_list --start "${start_text/ /T}" --hours=24
check "--hours 24 --start=..." same_list --hours 24 "--start=$start_text"
check "--model sgp" same_list --model sgp --start "$start_text"
list --start "$start_text" --hours=240 home.qth
check "--hours=240: always up for 240:00:00" grep -qE '^UP .* 240:00:00 [VDE]$' "$work"/out.txt
list --start "$start_text" --min-elevation=30 home.qth
check "--min-elevation 30: only passes that reach it" \
    test "$(tail -n +2 "$work"/out.txt | awk '$5 < 30' | wc -l)" = 0
# A top shown as 30.0 may lie just below 30 (29.95 rounds up) or at it:
# such a pass may be in either list; every other is where its top puts it.
above_30() { tail -n +2 "$1" | awk '$5 + 0 > 30'; }
listed_in_day() { [ -z "$(tail -n +2 "$work"/out.txt | grep -vxF -f <(tail -n +2 "$work"/day.txt))" ]; }
check "... all of them, as in the whole list" cmp -s <(above_30 "$work"/out.txt) <(above_30 "$work"/day.txt)
check "... each a pass of the whole list" listed_in_day
list --start "$start_text" --min-elevation 90 home.qth
check "--min-elevation 90: the header alone" test "$(wc -l < "$work"/out.txt)" = 1

# --- the station asked for on the standard error, the list on the output
(cd "$work" && echo home.qth | "$bin" --passes --start "$start_text" > out.txt 2> err.txt); rc=$?
check "station asked for: status 0" test "$rc" = 0
check "... the prompt on the standard error" grep -q 'Station data found in file:' "$work"/err.txt
check "... the list on the output, alone" cmp -s "$work"/out.txt "$work"/day.txt


# --- an output that cannot be written: a list lost is a failure, said so
# (the help and the version too, as in every GNU program).  Under
# libfaketime a closed output is none: the library's own file takes its
# descriptor, so those cases wait for a run without it.
while IFS='|' read -r what args redirect reason; do
    [ -n "${FAKETIME:-}" ] && [ "$redirect" = '>&-' ] && continue
    (cd "$work" && eval "\"\$bin\" $args < /dev/null 2> err.txt $redirect"); rc=$?
    check "$what: status 1" test "$rc" = 1
    check "$what: the reason on the standard error" \
        grep -qx "birdwatch: cannot write to the standard output$reason" "$work"/err.txt
done <<CASES
the list to a full device|--passes --start '$start_text' home.qth|> /dev/full|: No space left on device
the list to a closed output|--passes --start '$start_text' home.qth|>&-|: Bad file descriptor
the help to a full device|--help|> /dev/full|: No space left on device
the version to a closed output|--version|>&-|: Bad file descriptor
CASES
# --- nothing to list: no entry of sat-id.dat has an element set (an empty
# or wrong keps.dat); a cron job must not take it for a span without passes
mkdir -p "$work"/nothing
cp "$work"/home.qth "$work"/nothing/
echo "FOO 12345" > "$work"/nothing/sat-id.dat
while IFS='|' read -r what sets; do
    printf '%b' "$sets" > "$work"/nothing/keps.dat
    (cd "$work"/nothing && "$bin" --passes home.qth < /dev/null > out.txt 2> err.txt); rc=$?
    check "$what: status 1" test "$rc" = 1
    check "$what: said so" grep -qx 'birdwatch: no satellite to list: no entry of sat-id.dat has an element set' \
        "$work"/nothing/err.txt
    check "$what: nothing on the standard output" test ! -s "$work"/nothing/out.txt
done <<CASES
an empty keps.dat|
a keps.dat without the listed satellite|$(head -3 "$example"/keps.dat | sed ':a;N;$!ba;s/\n/\\n/g')\\n
CASES

# --- a set the model gives no position for at the start (SGP4: below the
# surface at perigee, where its epoch is): the list says so, the others
# listed; and one whose drag (far beyond any satellite's) makes the model
# stop within its pass: the pass ends there, without a set azimuth, said
mkdir -p "$work"/failing
cp "$work"/home.qth "$work"/failing/
$python - "$here" "$work"/failing "$now" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_sets
folder, now = sys.argv[2], int(sys.argv[3])
sets = [('SOON', make_sets.over(90001, 52.2053, 0.1218, now + 600, 65.0, 15.5)),
        ('SUNK', make_sets.two_lines(90004, now, 63.0, 80.0, 0.97, 270.0, 0.0, 0.5)),
        ('SINKING', make_sets.over(90005, 52.2053, 0.1218, now + 1200, 65.0, 15.5, bstar=99.999))]
with open(folder + '/sat-id.dat', 'w') as f:
    f.write(''.join('%s %s\n' % (name, lines[0][2:7]) for name, lines in sets))
with open(folder + '/keps.dat', 'w') as f:
    f.write(''.join(name + '\n' + lines[0] + '\n' + lines[1] + '\n' for name, lines in sets))
PY
(cd "$work"/failing && "$bin" --passes -m sgp4 --start "$start_text" home.qth < /dev/null > out.txt 2> err.txt); rc=$?
check "a set without a position: status 0" test "$rc" = 0
check "... said so on the standard error" grep -qx \
    'birdwatch: SUNK: the orbit model gives no position at the start of the list: none of its passes is listed' \
    "$work"/failing/err.txt
check "... the other satellite listed" test "$(awk '$1 == "SOON"' "$work"/failing/out.txt | wc -l)" -ge 1
sinking=$(awk '$1 == "SINKING" { print; exit }' "$work"/failing/out.txt)
check "the pass that ends where the model stops: no set azimuth, the fields as on every line" \
    test "$(echo "$sinking" | awk '{ print $9, NF }')" = "----- 11"
check "... the visibility the last field" test "$(echo "$sinking" | awk '{ print $NF }' | tr -d VDE)" = ""
check "... the satellite named, with the moment" grep -qxE \
    "birdwatch: SINKING: the orbit model gives no position at [0-9]{4}-[0-9]{2}-[0-9]{2} $(echo "$sinking" | awk '{ print $8 }'): its pass is listed up to there, with no set azimuth" \
    "$work"/failing/err.txt
check "... the whole list in the list's form" test "$(tail -n +2 "$work"/failing/out.txt | grep -cvE "$line_form")" = 0

# --- values the options cannot take: status 2, the message, no list
try="Try 'birdwatch --help' for more information."
while IFS='|' read -r option value takes; do
    (cd "$work" && "$bin" --passes "--$option=$value" home.qth < /dev/null > out.txt 2> err.txt); rc=$?
    check "--$option=$value: status 2" test "$rc" = 2
    check "--$option=$value: the message" \
        test "$(cat "$work"/err.txt)" = "birdwatch: --$option takes $takes, not $value"$'\n'"$try"
    check "--$option=$value: no list" test ! -s "$work"/out.txt
done <<'CASES'
hours|0|a whole number of hours from 1 to 240
hours|241|a whole number of hours from 1 to 240
hours|1.5|a whole number of hours from 1 to 240
hours|-3|a whole number of hours from 1 to 240
hours|24h|a whole number of hours from 1 to 240
min-elevation|-1|degrees from 0 to 90
min-elevation|90.5|degrees from 0 to 90
min-elevation|nan|degrees from 0 to 90
min-elevation|ten|degrees from 0 to 90
start|2026-13-01 00:00:00|a UTC time YYYY-MM-DD HH:MM:SS from 1970 to 2099
start|2026-02-30 00:00:00|a UTC time YYYY-MM-DD HH:MM:SS from 1970 to 2099
start|2026-01-01 24:00:00|a UTC time YYYY-MM-DD HH:MM:SS from 1970 to 2099
start|2026-01-01|a UTC time YYYY-MM-DD HH:MM:SS from 1970 to 2099
start|2026-01-01 00:00:00Z|a UTC time YYYY-MM-DD HH:MM:SS from 1970 to 2099
start|1969-12-31 23:59:59|a UTC time YYYY-MM-DD HH:MM:SS from 1970 to 2099
CASES
# --follow is checked once the catalogue is loaded, the report's line open
(cd "$work" && "$bin" --passes --follow NOPE home.qth < /dev/null > out.txt 2> err.txt); rc=$?
check "--follow NOPE: status 2" test "$rc" = 2
check "--follow NOPE: the message on a line of its own" \
    grep -qx 'birdwatch: --follow takes a satellite tracked from sat-id.dat, not NOPE' "$work"/err.txt
check "--follow NOPE: nothing on the standard output" test ! -s "$work"/out.txt
(cd "$work" && "$bin" --passes --hours < /dev/null > out.txt 2> err.txt); rc=$?
check "--hours without its value: status 2" test "$rc" = 2

# --- the table's next rise is the list's (one search for both)
(cd "$work" && "$bin" --passes --hours=1 home.qth < /dev/null > out.txt 2> /dev/null)
rise=$(awk '$1 == "SOON" { print $3; exit }' "$work"/out.txt)
check "the list from now holds the pass ten minutes on" test -n "$rise"
start "$(run_bw home.qth)"
check "the table shows SOON's rise at the list's time" wait_for "^SOON .* AOS $rise"
tm send-keys -t "$pane" q
check "the table ends with status 0" wait_for 'status=0'

# --- the clock set back six hours while tracking (an NTP correction): the
# events are searched again for the new time.  The program's clock through
# libfaketime reading a file, the frames' monotonic clock left alone.  Not
# under faketime already (its FAKETIME wins over the file), nor under the
# sanitizers (their runtime does not start under libfaketime).
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
if [ -z "${FAKETIME:-}" ] && [ -z "${BIRDWATCH_SANITIZED:-}" ] && [ -n "$lib" ]; then
    at=$(date -u +%s)
    echo "@$(date -u -d "@$at" '+%F %T')" > "$work"/clock
    start "FAKETIME_TIMESTAMP_FILE=$work/clock FAKETIME_NO_CACHE=1 FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD=$lib $(run_bw home.qth)"
    check "a faked clock: the table shows SOON's rise" wait_for "^SOON .* AOS $rise"
    back=$((at - 6 * 3600 + 3))
    (cd "$work" && "$bin" --passes --start "$(date -u -d "@$back" '+%F %T')" --hours=7 home.qth < /dev/null > back.txt 2> /dev/null)
    first=$(awk '$1 == "SOON" { print; exit }' "$work"/back.txt)
    if [ "$(echo "$first" | awk '{ print $3 }')" = "$(date -u -d "@$back" +%T)" ]; then
        want="LOS $(echo "$first" | awk '{ print $8 }')"   # up at that time: its set
    else
        want="AOS $(echo "$first" | awk '{ print $3 }')"
    fi
    echo "@$(date -u -d "@$((at - 6 * 3600))" '+%F %T')" > "$work"/clock
    check "six hours back: the clock line shows the new time" wait_for "$(date -u -d "@$((at - 6 * 3600))" '+%a %b %d %H:')"
    check "six hours back: SOON's event searched again ($want)" wait_for "^SOON .* $want"
    tm send-keys -t "$pane" q
    check "... ends with status 0" wait_for 'status=0'
fi

finish passes
