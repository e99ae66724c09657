#!/usr/bin/env bash
# Element files in a real terminal: OMM records in CSV, JSON and XML with
# catalogue numbers of six and nine digits, a quoted name with a comma,
# columns in another order, several files whose newest sets come in either
# order, a keps.dat renamed over the old one while tracking, a download
# that stalls inside a set, and a large file read again by a helper.  Every set
# is made for this moment over the station (up) or its antipode (down), so
# nothing depends on the hour or date.
#   usage: term_elements.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

el=$work/elements
mkdir "$el"
cp "$example"/home.qth "$el"/
lon=$(awk '{ print $2; exit }' "$el"/home.qth)
away=$(awk -v l="$lon" 'BEGIN { print l + 180 }')
make() { "$python" "$here"/make_sets.py geo "$@"; }
up_row() { within named_row_coloured "$1" "$inverse"; }
down_row() { within named_row_coloured "$1" "$plain"; }

# --- every format, numbers past five digits, a name that CSV must quote
printf 'SIX 123456\nNINE 987654321\nCOMMA 100200\nXMLSAT 200300\nMISSING 300400\n' > "$el"/sat-id.dat
make 'SIX (CELESTRAK)' 123456 "$lon" --format csv > "$el"/six.csv
make 'NINE' 987654321 "$lon" --format json > "$el"/nine.json
make 'RS-44 & "X", Y' 100200 "$lon" --format csv-reordered > "$el"/comma.csv
make 'XMLSAT' 200300 "$lon" --format xml > "$el"/sat.xml
start "$(run_bw -e six.csv --elements nine.json -e comma.csv -e "$el"/sat.xml -e nosuch.json home.qth)" "$el"
check "OMM files: the table" wait_for '^XMLSAT '
check "a six-digit number from CSV: over the station" up_row SIX
check "a nine-digit number from JSON: over the station" up_row NINE
check "columns in another order, a quoted name with a comma: over the station" up_row COMMA
check "XML: over the station" up_row XMLSAT
names_shown() { screen | sed -n 5,8p | cut -c1-11 | sed 's/ *$//' | tr '\n' ' '; }
check "the table in list order" test "$(names_shown)" = 'SIX NINE COMMA XMLSAT '
check "a file that is not there: said under the table, the others read" \
    within shows '^ nosuch.json cannot be read (No such file or directory)$'
check "the one left out: said under the table" \
    within shows '^ No Keplerian Data for MISSING     found in the element files$'
tm send-keys -t "$pane" q
check "OMM files: ends with status 0" wait_for 'status=0'

# --- two files: the newest set wins, whichever file comes first
printf 'NEW 55555\n' > "$el"/sat-id.dat
make NEW 55555 "$away" --age 2 > "$el"/old.tle
make NEW 55555 "$lon" --format csv > "$el"/new.csv
for order in "-e old.tle -e new.csv" "-e new.csv -e old.tle"; do
    start "$(run_bw $order home.qth)" "$el"
    check "$order: the newest set, over the station" up_row NEW
    tm send-keys -t "$pane" q
    check "$order: ends with status 0" wait_for 'status=0'
done
make NEW 55555 "$lon" --age 2 > "$el"/old.tle
make NEW 55555 "$away" --format csv > "$el"/new.csv
start "$(run_bw -e old.tle -e new.csv home.qth)" "$el"
check "the newest set under the antipode: down" down_row NEW
nothing_skipped() { ! shows 'skipped'; }
check "... and nothing said of the older set" nothing_skipped
tm send-keys -t "$pane" q
wait_for 'status=0' >/dev/null

# --- keps.dat renamed over while tracking: row 3 says so, a satellite joins
# in list order, the page keeps its first satellite
{ head -1 "$example"/sat-id.dat; echo 'LATE 77777'; tail -n +2 "$example"/sat-id.dat; } > "$el"/sat-id.dat
cp "$example"/keps.dat "$el"/keps.dat
start "$(run_bw home.qth)" "$el"
check "reading again: the table" wait_for '^CSS '
check "reading again: LATE has no set at start" within shows '^ No Keplerian Data for LATE        found in KEPS.DAT$'
tm send-keys -t "$pane" Up
check "reading again: CSS first on the page" wait_for '^CSS '
{ cat "$example"/keps.dat; make LATE 77777 "$lon"; } > "$el"/keps.new
mv "$el"/keps.new "$el"/keps.dat
read_again() { matches "$(row 3)" '^ Element sets read again at [0-9]{2}:[0-9]{2}:[0-9]{2} UTC: 1 satellite updated$'; }
check "a new keps.dat renamed over the old one: said on row 3" within read_again
check "the page keeps its first satellite" row_is 5 '^CSS '
tm send-keys -t "$pane" Down
check "one back: LATE, which joined" within row_is 5 '^LATE '
tm send-keys -t "$pane" Down
check "LATE joined the table in list order, after ISS" within row_is 6 '^LATE '
check "... in the colours of a satellite above the horizon" up_row LATE
check "the clock goes on" not_ended
printf 'no sets here\n' > "$el"/keps.new
mv "$el"/keps.new "$el"/keps.dat
no_sets() { [ "$(row 3)" = ' keps.dat holds no element sets; the sets in use are kept' ]; }
check "a keps.dat without sets: said on row 3" within no_sets
check "... and the table as it was" row_is 6 '^LATE '
rm "$el"/keps.dat
gone() { [ "$(row 3)" = ' keps.dat cannot be read (No such file or directory); the sets in use are kept' ]; }
check "keps.dat deleted: said on row 3" within gone
check "... the table as it was" row_is 6 '^LATE '
tm send-keys -t "$pane" q
check "reading again: ends with status 0" wait_for 'status=0'

# --- a download writing keps.dat in place stalls inside line 2 of a newer
# set (its mean motion cut to "1.0"), then the whole file comes: the table
# is that of a fresh start on the whole file
printf 'CUT 66666\n' > "$el"/sat-id.dat
make CUT 66666 "$away" --age 5 > "$el"/keps.dat
make CUT 66666 "$lon" --age 2 > "$el"/whole.tle
start "$(run_bw home.qth)" "$el"
check "a cut set: the set in use, under the antipode" down_row CUT
head -c $(($(wc -c < "$el"/whole.tle) - 14)) "$el"/whole.tle > "$el"/keps.dat
sleep 2   # the download stalls: longer than a change takes to settle
cat "$el"/whole.tle > "$el"/keps.dat
check "the whole set read: said on row 3" within read_again
check "... over the station" up_row CUT
look_of() { screen | grep -- "^$1 " | cut -c1-24; }   # name, azimuth, elevation
reloaded=$(look_of CUT)
tm send-keys -t "$pane" q
check "a cut set: ends with status 0" wait_for 'status=0'
start "$(run_bw home.qth)" "$el"
check "a fresh start on the whole file" up_row CUT
check "... shows what the reading again showed ($reloaded)" test "$(look_of CUT)" = "$reloaded"
tm send-keys -t "$pane" q
wait_for 'status=0' >/dev/null

# --- a large file (over 256 KiB) read again by a helper process while the
# clock goes on; no process of it left, at the end the terminal given back
big=$work/big
mkdir "$big"
"$python" "$here"/../tools/make-catalogue.py tle 3000 "$big"
cp "$el"/home.qth "$big"/
head -3 "$big"/keps.tle > "$big"/keps.dat
start "$(run_bw home.qth); stty -a | tr ' ;' '\n\n' | grep -c -x -e -icanon -e -echo -e -isig | sed 's/^/raw=/'" "$big"
check "a large file: the table" wait_for '^SAT0 '
mv "$big"/keps.tle "$big"/keps.dat
big_read() { matches "$(row 3)" '^ Element sets read again at [0-9:]{8} UTC: 249 satellites updated$'; }
check "a large file: read again, said on row 3" within big_read
check "... the clock goes on" not_ended
helpers() { pgrep -P "$(cat "$big"/bw.pid)" | grep -c .; }
no_helper() { [ "$(helpers)" = 0 ]; }
check "... the helper process gone" within no_helper
tm send-keys -t "$pane" q
check "a large file: ends with status 0" wait_for 'status=0'
check "... and gives the terminal back" wait_for '^raw=0$'

# --- the clock set back six hours while tracking, by libfaketime reading a
# file, the files' modification times faked too (as it does by default):
# the screen goes on at the new time and the element files, which did not
# change, are not read again.  Not under faketime
# already (its FAKETIME wins over the file), nor under the sanitizers (their
# runtime does not start under libfaketime).
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -1)
not_shows() { ! shows "$1"; }
if [ -z "${FAKETIME:-}" ] && [ -z "${BIRDWATCH_SANITIZED:-}" ] && [ -n "$lib" ]; then
    back=$work/back
    mkdir "$back"
    cp "$example"/sat-id.dat "$example"/keps.dat "$example"/home.qth "$back"/
    # Its monotonic clock faked (the frames' waits step back too), then left alone.
    for mono in '' FAKETIME_DONT_FAKE_MONOTONIC=1; do
        how=${mono:-all clocks faked}
        at=$(date -u +%s)
        echo "@$(date -u -d "@$at" '+%F %T')" > "$back"/clock
        start "FAKETIME_TIMESTAMP_FILE=$back/clock FAKETIME_NO_CACHE=1 $mono LD_PRELOAD=$lib $(run_bw home.qth)" "$back"
        check "$how: a faked clock: the table" wait_for '^ISS '
        echo "@$(date -u -d "@$((at - 6 * 3600))" '+%F %T')" > "$back"/clock
        check "$how: six hours back: the clock line shows the new time" wait_for "$(date -u -d "@$((at - 6 * 3600))" '+%a %b %d %H:')"
        check "$how: six hours back: the clock goes on" wait_for "$(date -u -d "@$((at - 6 * 3600 + 3))" '+%a %b %d %H:%M:%S')"
        check "$how: six hours back: the unchanged files are not read again" not_shows 'read again'
        touch "$back"/keps.dat
        sleep 3
        check "$how: a touched keps.dat is not read again" not_shows 'read again'
        tm send-keys -t "$pane" q
        check "$how: six hours back: ends with status 0" wait_for 'status=0'
    done
fi

finish elements
