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

finish trials
