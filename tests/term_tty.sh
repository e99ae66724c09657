#!/usr/bin/env bash
# The terminal the program tracks on is the controlling terminal, whatever
# its standard input and output are: without one it ends at once; with its
# output redirected, the output gets the start-up report as plain text and
# the screen stays on the terminal; the end of the terminal's input (a
# hang-up) ends it like a key.
#   usage: term_tty.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

table_shown() { shows 'Satellite   Azim. Elev.  Subsat. Point'; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# --- no terminal at all: a new session has none, whatever TERM says
message='birdwatch: no terminal to track on'
for input in "</dev/null" "<<<home.qth" "<home.qth"; do
    for args in "home.qth" ""; do
        what="no terminal, ${args:-no station file}, input $input"
        (cd "$work" && eval "TERM=xterm timeout 10 setsid -w '$bin' $args $input > out.txt 2>&1"); rc=$?
        check "$what: status 1 at once" test "$rc" = 1
        check "$what: only the message" test "$(cat "$work"/out.txt)" = "$message"
    done
done

# --- the standard output to a file: the report there as plain text only,
# the screen on the terminal
start "$work/bw home.qth > report.txt; echo status=\$?"
check "output to a file: the table on the terminal" within table_shown
check "output to a file: the first row" within row_is 5 '^ISS '
# The lines that stay, as rows 18 to 25 show them under the table (the
# loading line is the screen's alone).
under_table=$(screen | sed -n '18,25p' | grep -v '^$' | grep -v '^ Loading data for satellite ARKTIKA-M1$')
tm send-keys -t "$pane" q
check "output to a file: q quits with status 0" wait_for '^status=0$'
check "output to a file: the report there" grep -qx ' Orbit model: SGP (Spacetrack Report No. 3)' "$work"/report.txt
check "output to a file: plain text, a line each, no loading line, no escape" plain_report "$work"/report.txt
check "output to a file: the lines the screen shows under the table" \
    test "$(cat "$work"/report.txt)" = "$under_table"
check "output to a file: normal screen, cursor shown" flags 01

# --- to a pipe, the same
start "$work/bw home.qth | cat > piped.txt; echo status=\$?"
check "output to a pipe: the table on the terminal" within table_shown
tm send-keys -t "$pane" q
check "output to a pipe: q quits with status 0" wait_for '^status=0$'
check "output to a pipe: the report there" grep -q '^ Orbit model: SGP' "$work"/piped.txt
check "output to a pipe: plain text, a line each" plain_report "$work"/piped.txt

# --- the station asked for with the output redirected: asked on the terminal
start "$work/bw > asked.txt; echo status=\$?"
check "output to a file: the station asked for on the terminal" wait_for '^Station data found in file:'
tm send-keys -t "$pane" home.qth Enter
check "output to a file: the typed station is used" within table_shown
tm send-keys -t "$pane" q
check "output to a file: the question not in the file" eval '! grep -q "Station data" "$work"/asked.txt'
check "output to a file: the report in the file" grep -q '^ Orbit model: SGP' "$work"/asked.txt

# --- the station's name through a pipe on the standard input: legal, and the
# end of that input is not the end of the keys, which come from the terminal
start "echo home.qth | $(run_bw)"
check "station through the input: the table" within table_shown
sleep 1
check "station through the input: still tracking after its end" not_ended
tm send-keys -t "$pane" q
check "station through the input: q quits with status 0" wait_for '^status=0$'

# --- the terminal hangs up while SIGHUP is ignored: the end of its input
# ends the program like a key, rather than spinning on it
rm -f "$work"/hangup.txt
# (A shell without job control writes the status: the interactive one gives
# up on a terminal that is gone.)
start "trap '' HUP; sh -c '$work/bw home.qth; echo status=\$? > hangup.txt'"
check "hang-up: the table first" within table_shown
pid=$(pid_of_run)
tm kill-session -t "$pane"
pane=none
check "hang-up: the program ends" within gone "$pid"
status_written() { grep -q '^status=0$' "$work"/hangup.txt 2>/dev/null; }
check "hang-up: with status 0, as a key" within status_written

finish tty
