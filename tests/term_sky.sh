#!/usr/bin/env bash
# The sky plot and the bell in the real program, in tmux: terminals of 132
# by 43 and 200 by 50 read back (the compass letters, each key where its
# row's azimuth and elevation put it and in column 81, the followed pass),
# resizes, the plot gone below 120 columns, and --bell at a rise.
#   usage: tests/term_sky.sh BIRDWATCH EXAMPLE-FOLDER
bin=$1
example=$2
# The checks cut the screen by bytes (cut -c): the world map below the table
# (at 40 rows or more) in ASCII, as the C locale has it, keeps bytes and
# columns the same.
export LC_ALL=C
. "$(dirname "$0")"/tmux_lib.sh

plot_holds() {   # the screen read back as a terminal of $1 by $2
    screen > "$work"/screen.txt
    "$python" "$here"/sky_check.py "$work"/screen.txt "$1" "$2" > "$work"/sky.log
}
# Checks the plot at $2 by $3, printing what does not hold.
check_plot() { if within plot_holds "$2" "$3"; then pass "$1"; else fail "$1"; cat "$work"/sky.log; fi; }
# The same for the session "quiet", with the rotator's last commanded
# position as its read-back (the daemon answers with it).
quiet_holds() {
    tm capture-pane -t quiet -p > "$work"/quiet.txt
    local to
    to=$(grep '^P ' "$work"/rotator.log | tail -1 | cut -d' ' -f2-)
    [ -n "$to" ] && "$python" "$here"/sky_check.py "$work"/quiet.txt 132 43 $to > "$work"/sky.log
}
# Cells right of column 81 holding $1 (a character class of grep).
count_right() { screen | cut -c82- | grep -o -- "$1" | wc -l; }
nothing_past_80() { [ "$(screen | cut -c81- | tr -d ' \n' | wc -c)" = 0 ]; }
column_80_blank() { [ "$(screen | sed -n 5,16p | cut -c80 | tr -d ' \n' | wc -c)" = 0 ]; }
up_rows() { painted | awk -F'\t' -v inv="$inverse" 'NR >= 5 && NR <= 16 { split($2, s, " "); if (s[1] == inv) n++ } END { print n + 0 }'; }

# Satellites made for this moment: a low one that rises over the station
# some 35 s after it is made (the page's first row, so the one followed),
# geostationary ones over the station's longitude and 40 degrees either
# side (up), over its antipode (down), and seven more far round the earth
# (down), so that nothing else on the page can rise and ring while the
# script runs, whatever the hour.
sky=$work/sky
mkdir "$sky"
cp "$example"/home.qth "$sky"/
read -r lat lon height < "$sky"/home.qth
{
    "$python" "$here"/make_sets.py rising RISER 90010 "$lat" "$lon" "$height" 35
    "$python" "$here"/make_sets.py geo GEO-UP 90001 "$lon"
    "$python" "$here"/make_sets.py geo GEO-EAST 90002 "$(awk -v l="$lon" 'BEGIN { print l + 40 }')"
    "$python" "$here"/make_sets.py geo GEO-WEST 90003 "$(awk -v l="$lon" 'BEGIN { print l - 40 }')"
    "$python" "$here"/make_sets.py geo GEO-DOWN 90004 "$(awk -v l="$lon" 'BEGIN { print l + 180 }')"
    for k in 1 2 3 4 5 6 7; do
        "$python" "$here"/make_sets.py geo "FAR-$k" $((90010 + k)) "$(awk -v l="$lon" -v k=$k 'BEGIN { print l + 150 + 8 * k }')"
    done
} > "$sky"/keps.dat
{ printf 'RISER 90010\nGEO-UP 90001\nGEO-EAST 90002\nGEO-WEST 90003\nGEO-DOWN 90004\n'
  for k in 1 2 3 4 5 6 7; do echo "FAR-$k $((90010 + k))"; done; } > "$sky"/sat-id.dat

# Every bell a terminal rings, by the name of its session.
tm set-option -g monitor-bell on
tm set-option -g bell-action any
tm set-hook -g alert-bell "run-shell 'echo #{session_name} >> $work/bells'"
: > "$work"/bells
bells_of() { grep -c "^$1\$" "$work"/bells; }
bells_are() { [ "$(bells_of "$1")" = "$2" ]; }
dots_over() { [ "$(count_right '\.')" -gt "$1" ]; }

# --- 132 by 43, with --bell; beside it, the same without --bell and with a
# rotator (a daemon of the tests' own that reads back where it was sent)
start_sized 132 43 "$(run_bw --bell home.qth)" "$sky"
bell_pane=$pane
quiet=$work/quiet
mkdir "$quiet"
cp "$sky"/sat-id.dat "$sky"/keps.dat "$sky"/home.qth "$quiet"/
"$python" "$here"/fake_daemon.py log "$work"/rotator.port "$work"/rotator.log &
daemon=$!
trap 'kill $daemon 2>/dev/null; tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
within test -s "$work"/rotator.port
tm new-session -d -s quiet -x 132 -y 43 "cd '$quiet' && '$bin' --rotator 127.0.0.1:$(cat "$work"/rotator.port) --follow RISER home.qth"
check "132x43: the table" within shows '^GEO-DOWN '
check_plot "132x43: the plot read back" 132 43
check "132x43: keys of the satellites up" test "$(up_rows)" -ge 3
check "132x43: the zenith and the circles" test "$(count_right '[-|/\\+]')" -gt 100
check "132x43: the followed satellite's pass, rise to set" within dots_over 10
if within quiet_holds; then pass "with a rotator: # where it reads back"; else fail "with a rotator: # where it reads back"; cat "$work"/sky.log; fi
check "without a rotator: no #" test "$(count_right '#')" = 0
check "132x43: no bell for the satellites up at start" test "$(bells_of "$bell_pane")" = 0
riser_up() { named_row_coloured RISER "$inverse"; }
for _ in $(seq 9); do riser_up && break; within riser_up; done
check "the low satellite rises while watched" riser_up
# The set time ends in column 79; column 80 stays blank before the key.
key_after_time() { matches "$(row 5 | cut -c68-81)" '^LOS [0-9]{2}:[0-9]{2}:[0-9]{2} 1$'; }
check "its key in column 81, after its set time and a blank" within key_after_time
check "its key on the plot" test "$(count_right 1)" = 1
check "at its rise: one bell with --bell" within bells_are "$bell_pane" 1
check "at its rise: no bell without it" test "$(bells_of quiet)" = 0
check_plot "132x43: the plot read back after the rise" 132 43
tm kill-session -t quiet
kill $daemon 2>/dev/null

# --- resized: the plot redrawn for each size, gone below 120 columns
tm resize-window -t "$pane" -x 200 -y 50
check_plot "200x50: the plot read back" 200 50
check "200x50: the pass still drawn" within dots_over 10
tm resize-window -t "$pane" -x 119 -y 39   # below the world map's 40 rows too
check "119 columns: nothing right of column 80" within nothing_past_80
check "119 columns: column 80 blank" within column_80_blank
tm resize-window -t "$pane" -x 80 -y 25
check "80x25: column 80 blank, the screen as without the plot" within column_80_blank
tm resize-window -t "$pane" -x 132 -y 43
check_plot "132x43 again: the plot read back" 132 43
check "still running after the resizes" not_ended
tm send-keys -t "$pane" x
check "a key ends it with status 0" wait_for 'status=0'
check "one bell in the whole run" test "$(bells_of "$bell_pane")" = 1

# --- started at 80 by 25: no plot, column 80 blank
start "$(run_bw home.qth)" "$sky"
check "80x25: the table" within shows '^GEO-DOWN '
check "80x25: column 80 blank" column_80_blank
tm send-keys -t "$pane" x
check "80x25: ends with status 0" wait_for 'status=0'

finish sky
