#!/usr/bin/env bash
# What an operator may do to the program that it must stand: signals that
# come in a storm, and odd files where the station file was.  Nothing
# depends on the hour or date.
#   usage: term_trials.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

table_shown() { shows 'Satellite   Azim. Elev.  Subsat. Point'; }
clock_moves() { local a; a=$(row 2); within eval '[ "$(row 2)" != "$a" ]'; }
state_of() { awk '{ print $3 }' /proc/"$1"/stat 2>/dev/null; }
stopped() { [ "$(state_of "$1")" = T ]; }
running() { local s; s=$(state_of "$1"); [ -n "$s" ] && [ "$s" != T ]; }

# --- many SIGTSTP at once, then one SIGCONT: a single stop, which that one
# continue ends (a stop signal that came while the first was being handled
# must not stop the program a second time after it)
start "sh -c '$work/bw home.qth; echo status=\$?'"
check "storm: the table first" within table_shown
pid=$(pid_of_run)
for _ in $(seq 200); do kill -TSTP "$pid"; done
check "SIGTSTP storm: stopped" within stopped "$pid"
sleep 0.3
kill -CONT "$pid"
check "SIGTSTP storm, then one SIGCONT: running" within running "$pid"
sleep 0.5
check "... and not stopped again" running "$pid"
check "... the table back, tracking" clock_moves
# Stops and continues interleaved, ending with a continue: running, with
# the program's screen.
for _ in $(seq 100); do kill -TSTP "$pid"; kill -CONT "$pid"; done
kill -CONT "$pid"
check "SIGTSTP and SIGCONT interleaved: running" within running "$pid"
check "... the program's screen, cursor hidden" within flags 10
check "... tracking" clock_moves
tm send-keys -t "$pane" q
check "after the storms: q quits with status 0" wait_for '^status=0$'
check "after the storms: normal screen, cursor shown" flags 01

# --- the terminal resized while the program is suspended (the shell has
# the terminal then, and the resize is not signalled to the program): the
# screen after fg is drawn for the size the terminal has now
head='Satellite   Azim. Elev.  Subsat. Point     Range R.rate        MHz Next     UTC'
start "$work/bw home.qth"
check "resized while suspended: the table first" within table_shown
pid=$(pid_of_run)
tm send-keys -t "$pane" C-z
check "resized while suspended: stopped" within stopped "$pid"
tm resize-window -t "$pane" -x 60 -y 20
tm send-keys -t "$pane" 'clear; fg' Enter
check "80 by 25, suspended, made 60 by 20, fg: the header ends with the last whole field" \
    within row_is 4 "^${head:0:55}\$"
row1_at_60() { [ "$(row 1)" = "$(printf '%15s%-26s%s' '' home.qth ' 52.2053 N')" ]; }
check "... row 1 the station's latitude, the one of its values that fits whole" within row1_at_60
tm resize-window -t "$pane" -x 30 -y 10
check "30 by 10: too small" wait_for 'Terminal too small'
tm send-keys -t "$pane" C-z
check "30 by 10, suspended" within stopped "$pid"
tm resize-window -t "$pane" -x 80 -y 25
tm send-keys -t "$pane" 'clear; fg' Enter
check "30 by 10, suspended, made 80 by 25, fg: the whole header" within row_is 4 "^$head\$"
check "... and no request to enlarge it" eval '! shows "Terminal too small"'
tm send-keys -t "$pane" q
check "then q quits" within eval '! kill -0 "$pid" 2>/dev/null'

# --- LINES and COLUMNS in the environment, of another terminal: the screen
# is drawn for the terminal's own size all the same, then and after a resize
for env in "COLUMNS=200 LINES=60" "COLUMNS=50 LINES=20"; do
    start "$env $(run_bw home.qth)"
    check "$env on 80 by 25: the whole header" within row_is 4 "^$head\$"
    check "$env on 80 by 25: row 1" test "$(row 1)" = "$(printf '%15s%-26s%s' '' home.qth ' 52.2053 N    0.1218 E   0.020 kmJO02be')"
    check "$env on 80 by 25: the report under the table" row_is 19 '^ Orbit model: SGP'
    tm resize-window -t "$pane" -x 60 -y 20
    check "$env, made 60 by 20: the header ends with the last whole field" within row_is 4 "^${head:0:55}\$"
    tm send-keys -t "$pane" q
    check "$env: q quits with status 0" wait_for '^status=0$'
done

# --- a terminal the program cannot use: the message says what is wrong
# with TERM, status 1, before anything is loaded
for case in "dumb:birdwatch: TERM=dumb cannot place the cursor" \
            "no-such-terminal:birdwatch: TERM=no-such-terminal is not a terminal type known here" \
            ":birdwatch: TERM is not set"; do
    type=${case%%:*}
    want=${case#*:}
    start "TERM='$type' $work/bw home.qth 2> refused.txt; echo status=\$?"
    check "TERM='$type': status 1" wait_for '^status=1$'
    check "TERM='$type': says $want" test "$(cat "$work"/refused.txt)" = "$want"
done
start "env -u TERM $work/bw home.qth 2> refused.txt; echo status=\$?"
check "no TERM: status 1" wait_for '^status=1$'
check "no TERM: says so" test "$(cat "$work"/refused.txt)" = "birdwatch: TERM is not set"

finish trials
