#!/usr/bin/env bash
# The real program in a real terminal: tmux runs it on a copy of the example
# folder, types keys and reads the screen back with its colours.  Where a
# check needs a satellite above or below the horizon, it makes an element set
# for this moment; nothing depends on the hour or the date.
#   usage: terminal.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

# --- the screen, its columns, the clock and the colours
start "$(run_bw home.qth)"
check "table appears" wait_for 'Satellite   Azim. Elev.  Subsat. Point'
check "station name centred on row 1, its coordinates from column 42" \
    test "$(row 1)" = "$(printf '%15s%-26s%s' '' home.qth ' 52.2053 N    0.1218 E   0.020 kmJO02be')"
check "header on row 4" test "$(row 4)" = "Satellite   Azim. Elev.  Subsat. Point     Range R.rate        MHz Next     UTC"
before=$(date -u +%s)
clock1=$(row 2)
after=$(date -u +%s)
# The clock line is the system clock as UTC: the moment shown lies between
# the readings taken around it.
clock_is_utc() {
    local shown; shown=$(date -u -d "$(echo "$clock1" | sed 's/^ *//; s/ UTC$//')" +%s) || return 1
    [ "$shown" -ge $((before - 1)) ] && [ "$shown" -le "$after" ]
}
check "clock line at column 6" matches "$clock1" '^ {5}[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4} UTC$'
check "clock line shows the system clock as UTC" clock_is_utc
check "clock line white on black" row_coloured 2 6 33 "$plain"
first_row_ok() { matches "$(row 5)" \
    '^ISS {9}[ 0-9]{3}\.[0-9] [- 0-9]{3}\.[0-9] {3}[ 0-9]{2}[NS], [ 0-9]{3}\.[0-9][EW] {5}[ 0-9]{6}[- 0-9]{4}\.[0-9]{2} {3}145\.[0-9]{4} (AOS|LOS) ([0-9]{2}:[0-9]{2}:[0-9]{2}|--:--:--)$'; }
check "first row: name, then values in their columns, once its search has run" within first_row_ok
# Each row's search runs in a frame of its own: wait for this one's.
css_row() { matches "$(row 6)" '^CSS .{37} [ 0-9]{6}[- 0-9]{4}\.[0-9]{2} {11} (AOS|LOS) '; }
check "a row without a frequency: blanks in its place" within css_row
qo_row() { matches "$(screen | grep '^QO-100')" ' 1048[89]\.[0-9]{4} (AOS|LOS) '; }
check "above 10 GHz: the frequency whole" within qo_row
check "the rows fill all 80 columns in their colours" rows_coloured_by_elevation
check "twelve rows, the thirteenth satellite not shown" data_rows 12
clock_moved() { [ "$(row 2)" != "$clock1" ]; }
check "clock advances" within clock_moved
check "every row in the colours of its elevation" rows_coloured_by_elevation

# --- scrolling: up is towards later satellites
tm send-keys -t "$pane" Up
check "cursor up moves one satellite" wait_for '^CSS  '
tm send-keys -t "$pane" PageUp
check "page up stops at the last full page" wait_for '^QO-100  .*$'
check "page up: ARKTIKA-M1 on the last row" settled_row_is 16 '^ARKTIKA-M1'
check "last page in the colours of its elevations" rows_coloured_by_elevation
tm send-keys -t "$pane" H
check "capital H scrolls like cursor up (stays on the last page)" settled_row_is 5 '^QO-100'
tm send-keys -t "$pane" NPage
check "page down back to the start" wait_for '^ISS  '

# --- a resize is not a key
tm resize-window -t "$pane" -x 100 -y 30
check "larger terminal: still tracking" wait_for 'Satellite   Azim.'
tm resize-window -t "$pane" -x 30 -y 10
check "small terminal: asks for a larger one" wait_for 'please make it 43 x 17'
tm resize-window -t "$pane" -x 80 -y 25
check "back to size: the table again" wait_for 'Satellite   Azim.'
check "still running after resizes" not_ended

# --- any other key ends it with status 0 and the terminal restored
tm send-keys -t "$pane" x
check "a plain key ends it with status 0" wait_for 'status=0'
check "normal screen back, cursor shown" flags 01
check "prompt in default colours" prompt_plain
check "temp.dat in the folder untouched" test "$(cat "$work"/temp.dat)" = "keep me"
check "start-up messages kept above the prompt" row_is 2 'Loading data for satellite ARKTIKA-M1'
check "the orbit model named" row_is 3 '^ Orbit model: SGP (Spacetrack Report No. 3)$'
check "the deep-space sets counted" row_is 4 '^ 4 deep-space sets (period 225 min or more): --model sgp4 tracks them better$'
check "the old sets of the example in one line" row_is 5 '^ 21 element sets are older than 14 days; the oldest is NOAA-15     at [0-9]* days$'

# --- satellites made for this moment: geostationary over the station, and
# over its antipode, so one is always up and one never
geo=$work/geo
mkdir "$geo"
cp "$example"/home.qth "$geo"/
lon=$(awk '{ print $2; exit }' "$geo"/home.qth)
{
    "$python" "$here"/make_sets.py geo GEO-UP 90001 "$lon"
    "$python" "$here"/make_sets.py geo GEO-DOWN 90002 "$(awk -v l="$lon" 'BEGIN { print l + 180 }')"
    "$python" "$here"/make_sets.py geo GEO-OLD 90003 "$lon" --age 60.5
} > "$geo"/keps.dat
printf 'GEO-UP 90001\nGEO-DOWN 90002\nGEO-OLD 90003\n' > "$geo"/sat-id.dat
start "$(run_bw home.qth)" "$geo"
check "made sets: the rows shown" within shows '^GEO-OLD '
check "a satellite over the station: black on light grey" within named_row_coloured GEO-UP "$inverse"
check "a satellite over the antipode: white on black" named_row_coloured GEO-DOWN "$plain"
check "always up: no set within a day" within row_is "$(named_row GEO-UP)" ' LOS --:--:--$'
check "never up: no rise within a day" within row_is "$(named_row GEO-DOWN)" ' AOS --:--:--$'
check "their elevations: up and down" matches "$(screen | grep -e '^GEO-UP ' -e '^GEO-DOWN ' | cut -c19-23 | tr '\n' ' ')" \
    '^ +[1-9][0-9.]* +-[0-9.]+ $'
check "start-up report under the table: the last loading line" row_is 18 '^ Loading data for satellite GEO-OLD *$'
check "start-up report: a set made 60 days ago is reported" row_is 21 '^ Element set for GEO-OLD     is 60 days old$'
check "start-up report in the default colours" row_coloured 21 1 40 "$default"
# It sleeps between frames: far less than a core, in a normal build (the
# sanitizers' own work is no measure of it).
if [ -z "${BIRDWATCH_SANITIZED:-}" ]; then
    pid=$(pid_of_run "$geo")
    cpu_ns() { awk '{ print $1 }' /proc/"$pid"/schedstat; }
    n0=$(cpu_ns); sleep 2; n1=$(cpu_ns)
    check "the cycle sleeps: under half a core over 2 s" test $((n1 - n0)) -lt 1000000000
fi
tm send-keys -t "$pane" C-c
check "Ctrl-C ends it with status 0" wait_for 'status=0'
check "after a row above the horizon: prompt in default colours" prompt_plain

# --- the station file: through a pipe, refused as a terminal, saved by rename
elevations() { screen | grep '^GEO-' | cut -c19-23 | tr -s ' \n' '  '; }
start "$(run_bw home.qth)" "$geo"
within shows '^GEO-DOWN ' >/dev/null
from_file=$(elevations)
tm send-keys -t "$pane" q
start "bash -c '\"$bin\" <(cat home.qth)'; echo status=\$?" "$geo"
check "station through a pipe: the table" within shows '^GEO-DOWN '
check "station through a pipe: the station of the file, not 0 0 0" test "$(elevations)" = "$from_file"
tm send-keys -t "$pane" q
start "cat home.qth | '$bin' /dev/stdin; echo status=\$?" "$geo"
same_station() { [ "$(elevations)" = "$from_file" ]; }
check "station on the standard input: the station of the file" within same_station
tm send-keys -t "$pane" q
start "'$bin' /dev/tty; echo status=\$?" "$geo"
check "a terminal as station file: refused, on a line of its own" wait_for '^birdwatch: /dev/tty: is a terminal, not a station file$'
check "a terminal as station file: asked again" wait_for '^Station data found in file:$'
tm send-keys -t "$pane" home.qth Enter
check "then the typed name is used" within shows '^GEO-DOWN '
awk -v l="$lon" '{ print 0, l + 180, 0; exit }' "$geo"/home.qth > "$geo"/other.qth
cp "$geo"/home.qth "$geo"/home.saved
mv "$geo"/other.qth "$geo"/home.qth
check "a station file saved by rename: followed" within named_row_coloured GEO-DOWN "$inverse"
check "a station file saved by rename: the other satellite down" named_row_coloured GEO-UP "$plain"
mv "$geo"/home.saved "$geo"/home.qth
tm send-keys -t "$pane" q
check "station checks end with status 0" wait_for 'status=0'

# --- names with control bytes and entries left out: the messages stay readable and harmless
odd=$work/odd
mkdir "$odd"
cp "$geo"/home.qth "$geo"/keps.dat "$odd"/
printf '\033[31mRED 90001\nZZ\033[5;1HXX 7\nNONUMBER 4x444\nGEO-DOWN 90002\n' > "$odd"/sat-id.dat
start "$(run_bw home.qth)" "$odd"
within shows '^GEO-DOWN ' >/dev/null
tm send-keys -t "$pane" q
check "odd names: ends with status 0" wait_for 'status=0'
check "a name's escape shown as ?, not obeyed" shows 'No Keplerian Data for ZZ?\[5;1HXX  found in KEPS.DAT'
check "a number that is not a whole number: said, and readable" shows '^ No catalogue number for NONUMBER    in SAT-ID.DAT$'
check "after a name with a colour escape: prompt in default colours" prompt_plain

# --- every signal that ends the program gives the terminal back
for sig in QUIT USR1 ALRM PIPE; do
    start "$(run_bw home.qth); stty -a | tr ' ;' '\n\n' | grep -c -x -e -icanon -e -echo -e -isig | sed 's/^/raw=/'" "$geo"
    within shows '^GEO-DOWN ' >/dev/null
    pid=$(pid_of_run "$geo")
    [ -n "$pid" ] && kill -"$sig" "$pid"
    want=$((128 + $(kill -l "$sig")))
    check "SIG$sig ends it with status $want" wait_for "status=$want"
    check "after SIG$sig: terminal modes restored" wait_for '^raw=0$'
    check "after SIG$sig: normal screen, cursor shown" flags 01
    check "after SIG$sig: prompt in default colours" prompt_plain
done
rm -f "$geo"/core*

# --- a terminal that cannot place the cursor is refused
# (on a terminal: without one the program says so first)
for term in dumb unset; do
    [ "$term" = unset ] && set_term="unset TERM;" || set_term="TERM=$term; export TERM;"
    start "$set_term '$bin' home.qth > out.txt 2> err.txt < /dev/null; echo status=\$?" "$geo"
    check "TERM $term: status 1" wait_for '^status=1$'
    [ "$term" = unset ] && said='TERM is not set' || said="TERM=$term cannot place the cursor"
    check "TERM $term: the message of an unusable terminal" grep -q "^birdwatch: $said\$" "$geo"/err.txt
    check "TERM $term: before anything is loaded" test ! -s "$geo"/out.txt
done

# --- the other model: SGP4 with its deep-space part
start "$(run_bw --model sgp4 home.qth)" "$geo"
check "--model sgp4: the table" within shows '^GEO-OLD '
check "--model sgp4: the model named in the report" row_is 19 '^ Orbit model: SGP4 with its deep-space part$'
check "--model sgp4: a set over the station is up" within named_row_coloured GEO-UP "$inverse"
check "--model sgp4: always up, no set within a day" within row_is "$(named_row GEO-UP)" ' LOS --:--:--$'
tm send-keys -t "$pane" q
check "--model sgp4: ends with status 0" wait_for 'status=0'
(cd "$geo" && "$bin" --model sgp5 home.qth > out.txt 2> err.txt < /dev/null); rc=$?
check "an unknown model: a message" grep -q 'model takes sgp or sgp4, not sgp5' "$geo"/err.txt
check "an unknown model: status 2" test "$rc" = 2

# --- SIGTERM restores the terminal too; only the process started here is signalled
start "$(run_bw home.qth)"
wait_for 'Satellite' >/dev/null
pid=$(pid_of_run)
check "the program's pid is known" test -n "$pid"
[ -n "$pid" ] && kill -TERM "$pid"
check "SIGTERM ends it with status 143" wait_for 'status=143'
check "after SIGTERM: normal screen, cursor shown" flags 01

# --- the station file asked for at the prompt, through the real standard input
start "'$bin'; echo status=\$?"
check "prompt for the station file" wait_for 'Station data found in file:'
tm send-keys -t "$pane" "nowhere.qth home.qth" Enter
check "two words: the second is tried after its own prompt" wait_for 'Satellite   Azim.'
tm send-keys -t "$pane" q
check "q ends it" wait_for 'status=0'

# --- errors before any screen work
start "'$bin' < /dev/null > out.txt 2> err.txt; echo status=\$?"
check "end of input at the prompt: status 1" wait_for '^status=1$'
check "end of input: a message" grep -q 'end of input' "$work"/err.txt
mkdir "$work"/empty
(cd "$work"/empty && XDG_CONFIG_HOME="$work"/empty "$bin" home.qth > out.txt 2> err.txt); rc=$?
check "missing sat-id.dat: status 1" test $rc = 1
check "missing sat-id.dat: the folders it was looked for in" grep -qx "birdwatch: no sat-id.dat in the current folder or in $work/empty/birdwatch" "$work"/empty/err.txt
check "missing sat-id.dat: no terminal output" test ! -s "$work"/empty/out.txt
"$bin" --help | grep -q 'sat-id.dat'; check "--help names the files" test $? = 0
"$bin" --help | grep -q -- '--version'; check "--help names --version" test $? = 0
check "--version: the name and version" matches "$("$bin" --version | tr -d '\n'; echo " status=$?")" '^birdwatch [0-9]+\.[0-9]+\.[0-9]+ status=0$'

finish terminal
