#!/usr/bin/env bash
# The screen's own rows in a real terminal: the station in use on row 1, the
# run-time message of row 3 while the station file is changed under the
# program (an impossible record, deleted, a FIFO, a folder), and what
# narrower and lower terminals show.  Nothing depends on the hour or date.
#   usage: term_screen.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

# A folder of its own: the example, and three entries without a set, so
# that the start-up report has more lines than a low terminal shows.
scr=$work/scr
mkdir "$scr"
cp "$example"/keps.dat "$example"/home.qth "$scr"/
{ cat "$example"/sat-id.dat; printf 'NOSET-1 99991\nNOSET-2 99992\nNOSET-3 99993\n'; } > "$scr"/sat-id.dat
coords=' 52.2053 N    0.1218 E   0.020 km'
good="${coords}JO02be"   # the locator in columns 75 to 80
kept='; the last good station is in use'

start "$(run_bw home.qth)" "$scr"
check "the table" wait_for '^ISS  '
check "row 1: the station's name, then from column 42 its coordinates" \
    test "$(row 1)" = "$(printf '%15s%-26s%s' '' home.qth "$good")"
check "row 3 blank while the station file is good" test -z "$(row 3)"

# --- the station file changed under the program: said on row 3, the last good station kept
put() { printf '%s\n' "$1" > "$scr"/new.qth && mv "$scr"/new.qth "$scr"/home.qth; }
row3_is() { [ "$(row 3)" = "$1" ]; }
row3_starts() { [ "$(printf '%s' "${1:0:80}" | sed 's/ *$//')" = "$(row 3)" ]; }
clock=$(row 2)
put '95 0 0'
bad=" home.qth: latitude 95 is not from -90 to 90 degrees$kept"
check "an impossible record saved over it: row 3 says why, cut at column 80" within row3_starts "$bad"
check "... the last good station still on row 1" test "$(row 1 | cut -c42-)" = "$good"
put '-33.9 -18.4 -0.4'
check "a good record again: row 3 cleared" within row3_is ''
other() { [ "$(row 1 | cut -c42-)" = ' 33.9000 S   18.4000 W  -0.400 kmIF06tc' ]; }
check "... and row 1 shows the new station, south and west" within other
rm "$scr"/home.qth
check "the file deleted: said on row 3" \
    within row3_starts " home.qth: cannot be read (No such file or directory)$kept"
mkfifo "$scr"/home.qth
check "a FIFO in its place: said on row 3" within row3_is " home.qth: is a FIFO, not a station file$kept"
clock=$(row 2)
clock_moved() { [ "$(row 2)" != "$clock" ]; }
check "a FIFO in its place: the clock goes on" within clock_moved
tm send-keys -t "$pane" Up
check "a FIFO in its place: the keys act" wait_for '^CSS  '
tm send-keys -t "$pane" Down
check "... and back" wait_for '^ISS  '
rm "$scr"/home.qth
mkdir "$scr"/home.qth
check "a folder in its place: said on row 3" within row3_is " home.qth: is a folder, not a station file$kept"
rmdir "$scr"/home.qth
cp "$example"/home.qth "$scr"/home.qth
check "a good file once more: row 3 cleared" within row3_is ''
back() { [ "$(row 1 | cut -c42-)" = "$good" ]; }
check "... and the station of the file on row 1" within back
check "still running" not_ended

# --- narrower terminals: each field of columns 42 to 80 whole, with its header word, or not at all
head='Satellite   Azim. Elev.  Subsat. Point     Range R.rate        MHz Next     UTC'
iss='^ISS {9}[ 0-9]{3}\.[0-9] [- 0-9]{3}\.[0-9] {3}[ 0-9]{2}[NS], [ 0-9]{3}\.[0-9][EW] {5}[ 0-9]{6}'
rate='[- 0-9]{4}\.[0-9]{2}'
mhz=' {3}145\.[0-9]{4}'
fits() { matches "$(row 5)" "$1"; }
# Row 1's latitude, longitude and height, each with its letter or unit.
station_is() { [ "$(row 1)" = "$1" ]; }
for width in 72 60 50; do
    case $width in
        72) header=${head:0:66} want="$iss$rate$mhz\$" coordinates=${good:0:22} ;;
        60) header=${head:0:55} want="$iss$rate\$" coordinates=${good:0:10} ;;
        50) header=${head:0:48} want="$iss\$" coordinates= ;;
    esac
    tm resize-window -t "$pane" -x "$width" -y 25
    check "$width columns: the header ends with the last whole field" within row_is 4 "^$header\$"
    check "$width columns: the first row shows whole fields only" within fits "$want"
    check "$width columns: row 1's coordinates whole or not at all ('$coordinates'), no locator" \
        within station_is "$(printf '%15s%-26s%s' '' home.qth "$coordinates" | sed 's/ *$//')"
done
tm resize-window -t "$pane" -x 80 -y 25
full() { matches "$(row 5)" "$iss$rate$mhz (AOS|LOS) ([0-9]{2}:[0-9]{2}:[0-9]{2}|--:--:--)\$"; }
check "80 columns again: the whole header" within row_is 4 "^$head\$"
check "80 columns again: every field" within full

# --- a lower terminal: the last report row that fits says how many more there are
report=$(screen | sed -n '19,25p' | grep -v '^$')
lines=$(printf '%s\n' "$report" | wc -l)
check "80 by 25: the loading line and every report line" \
    test "$lines" -ge 4 -a "$(row 18 | grep -c 'Loading data for satellite')" = 1
tm resize-window -t "$pane" -x 60 -y 20
first_two() { [ "$(screen | sed -n 18,19p)" = "$(printf '%s\n' "$report" | head -2 | cut -c1-60 | sed 's/ *$//')" ]; }
check "60 by 20: the first two report lines" within first_two
check "60 by 20: row 20 says how many more, cut at the edge" \
    test "$(row 20)" = "$(printf ' ... and %d more start-up messages, left on the screen at the end' $((lines - 2)) | cut -c1-60)"
check "60 by 20: the table goes on" row_is 4 "^${head:0:55}\$"
tm resize-window -t "$pane" -x 80 -y 25
all_back() { [ "$(screen | sed -n '19,25p' | grep -v '^$')" = "$report" ]; }
check "80 by 25 again: every report line" within all_back
tm send-keys -t "$pane" q
check "ends with status 0" wait_for 'status=0'

# --- a locator instead of a station file: its text as the name, its square's middle
start "$(run_bw --locator im99SC)" "$scr"
check "--locator: the table" wait_for '^ISS  '
check "--locator: row 1 names it and shows the square's middle and its locator" \
    test "$(row 1)" = "$(printf '%16s%-25s%s' '' im99SC ' 39.1042 N    0.4583 W   0.000 kmIM99sc')"
tm send-keys -t "$pane" q
check "--locator: ends with status 0" wait_for 'status=0'
start "$(run_bw --locator IM99yc)" "$scr"
check "--locator malformed: the bad character's position, status 2" \
    wait_for "IM99yc: character 5 is 'y'"
check "--locator malformed: status 2" wait_for 'status=2'

# --- a station file's path far longer than row 1's name: taken, and cut at column 40
deep=$scr/$(printf 'folder-%.0s' {1..30})
mkdir "$deep"
cp "$example"/home.qth "$deep"/
path=$deep/home.qth
start "$(run_bw "$path")" "$scr"
check "a station path of ${#path} characters: tracked" wait_for '^ISS  '
check "... row 1 shows its first 40 characters, then the station" \
    test "$(row 1)" = "$(printf '%-41s%s' "${path:0:40}" "$good")"
tm send-keys -t "$pane" q
check "... and ends with status 0" wait_for 'status=0'

finish screen
