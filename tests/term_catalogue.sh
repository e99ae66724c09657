#!/usr/bin/env bash
# A whole catalogue: a list of thousands of made satellites paged through,
# the rise of the last one announced, belled and followed while the others
# are searched between frames, and the list's limit said at 100,001 entries.
#   usage: term_catalogue.sh BIRDWATCH EXAMPLE-FOLDER
bin=$1
example=$2
source "$(dirname "$0")/tmux_lib.sh"

# Made for this moment: 4,999 geostationary satellites far round the earth
# from the station (never up there), and last in the list a low one that
# stands over the station 15 minutes after the simulated start.
many=5000
now=$(date +%s)
cat=$work/catalogue
mkdir "$cat"
cp "$example"/home.qth "$cat"/
read -r lat lon height < "$cat"/home.qth
$python - "$here" "$cat" "$now" "$many" "$lat" "$lon" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_sets
folder, now, many, lat, lon = sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
with open(folder + '/sat-id.dat', 'w') as ids, open(folder + '/keps.dat', 'w') as keps:
    for k in range(1, many):
        lines = make_sets.geo(10000 + k, lon + 180 + (k % 121) - 60, now)
        ids.write('G%d %d\n' % (k, 10000 + k))
        keps.write('G%d\n%s\n%s\n' % (k, lines[0], lines[1]))
    lines = make_sets.over(20000, lat, lon, now + 900, 65.0, 15.5)
    ids.write('RISER 20000 145.8\n')
    keps.write('RISER\n%s\n%s\n' % (lines[0], lines[1]))
PY
at_text=$(date -u -d "@$now" '+%Y-%m-%d %H:%M:%S')

# The events to a listener of the test's own, the rotator to a daemon of
# the tests' own, every bell by the name of its session.
"$python" "$here"/udp_listener.py "$work"/udp.log "$work"/udp.port &
listener=$!
"$python" "$here"/fake_daemon.py log "$work"/rotator.port "$work"/rotator.log &
daemon=$!
trap 'kill $listener $daemon 2>/dev/null; tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
within test -s "$work"/udp.port
within test -s "$work"/rotator.port
tm set-option -g monitor-bell on
tm set-option -g bell-action any
tm set-hook -g alert-bell "run-shell 'echo #{session_name} >> $work/bells'"
: > "$work"/bells
bells() { grep -c "^$pane\$" "$work"/bells; }
row_matches() { matches "$(row "$1")" "$2"; }
# Polls a condition for up to two minutes: the searches of thousands of
# satellites between frames come first, slower on a loaded machine.
within_long() { for _ in $(seq 1200); do "$@" && return 0; sleep 0.1; done; return 1; }

# --- the table pages through the whole list, twelve at a time
start "$(run_bw --at "\"$at_text\"" --speed 30 --bell --live-control --rotator "127.0.0.1:$(cat "$work"/rotator.port)" \
    --udp-events "127.0.0.1:$(cat "$work"/udp.port)" home.qth)" "$cat"
check "$many listed: the table" wait_for '^G1 '
check "... twelve rows" data_rows 12
tm send-keys -t "$pane" PageUp PageUp PageUp
check "three pages on: the 37th satellite on row 5" wait_for '^G37 '
check "... and the 48th on row 16" settled_row_is 16 '^G48 '
tm send-keys -t "$pane" PageDown
check "one page back: the 25th on row 5" wait_for '^G25 '
# Ten keys at a time: a terminal's burst of hundreds loses some.
last_page() {
    for _ in $(seq $((many / 12 / 10 + 20))); do
        row_is 16 '^RISER ' && return 0
        tm send-keys -t "$pane" PageUp PageUp PageUp PageUp PageUp PageUp PageUp PageUp PageUp PageUp
        sleep 0.2
    done
    return 1
}
check "the last page: the last satellite on row 16" last_page
check "... on row 16" settled_row_is 16 '^RISER '
check "... the one before it on row 15" row_is 15 "^G$((many - 1)) "
check "... the first of the page on row 5" row_is 5 "^G$((many - 11)) "

# --- the last one's rise: the one followed, announced, belled
check "the last one, the next to rise, followed: row 17" within_long row_matches 17 '^Rotator RISER '
aos() { grep -q '"event":"AOS","satellite":"RISER","number":20000' "$work"/udp.log; }
preaos() { grep -q '"event":"PREAOS","satellite":"RISER","number":20000' "$work"/udp.log; }
check "its PREAOS announced" within_long preaos
check "its AOS announced" within_long aos
check "no event of another satellite" test "$(grep -vc '"satellite":"RISER"' "$work"/udp.log)" = 0
rung() { [ "$(bells)" = 1 ]; }
check "its rise belled, once" within_long rung
# The bell may come out a moment before the frame that shows the rise.
check "... while its row shows it up" within row_is 16 '^RISER .* LOS '
tm send-keys -t "$pane" q
check "q ends it" wait_for 'status=0'
kill $daemon 2>/dev/null

# --- 100,001 entries: the one past the limit counted and left out
big=$work/big
mkdir "$big"
cp "$example"/home.qth "$example"/keps.dat "$big"/
number=$(sed -n 2p "$big"/keps.dat | cut -c3-7)
name=$(sed -n 1p "$big"/keps.dat | cut -c1-11 | sed 's/ *$//')
awk -v n="$number" 'BEGIN { for (k = 1; k <= 100001; k++) printf "S%d %d\n", k, n }' > "$big"/sat-id.dat
start "$(run_bw home.qth)" "$big"
check "100,001 entries: the limit's message" wait_for '1 entry of SAT-ID.DAT past the 100000th not taken'
check "... the table of the first 100,000" wait_for '^S1 '
tm send-keys -t "$pane" q
check "q ends it" wait_for 'status=0'

finish catalogue
