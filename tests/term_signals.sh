#!/usr/bin/env bash
# Signals and the terminal, in tmux: a signal that ends the program ends it
# within a second with the terminal restored, even while a computation does
# not come back; the suspend key and SIGTSTP stop it with the terminal given
# back, and continuing it brings the whole screen back, tracking.
#   usage: term_signals.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$1
example=$2
source "$(dirname "$(realpath "$0")")/tmux_lib.sh"

# The program with a computation that hangs once "stuck" is in its folder
# (tests/stuck.cpp), run like bw so that its pid is known.
stuck_bin=$(dirname "$bin")/birdwatch_stuck
printf '#!/bin/sh\necho $$ > bw.pid\nexec "%s" "$@"\n' "$stuck_bin" > "$work"/bw-stuck
chmod +x "$work"/bw-stuck
# What the shell prints after the run: the count of the modes a raw terminal
# has off (0 when the terminal is back in its own modes).
modes="stty -a | tr ' ;' '\n\n' | grep -c -x -e -icanon -e -echo -e -isig | sed 's/^/raw=/'"
table_shown() { shows 'Satellite   Azim. Elev.  Subsat. Point'; }
clock_still() { local a; a=$(row 2); sleep 1.2; [ "$(row 2)" = "$a" ]; }
clock_moves() { local a; a=$(row 2); within eval '[ "$(row 2)" != "$a" ]'; }
gone() { ! kill -0 "$1" 2>/dev/null; }
# Milliseconds from now until process $1 is gone; 9999 when it is not gone
# within 5 s.
ms_until_gone() {
    local t0 t1 n
    t0=$(date +%s%N)
    for n in $(seq 250); do gone "$1" && break; sleep 0.02; done
    t1=$(date +%s%N)
    gone "$1" && echo $(((t1 - t0) / 1000000)) || echo 9999
}
state_of() { awk '{ print $3 }' /proc/"$1"/stat 2>/dev/null; }
stopped() { [ "$(state_of "$1")" = T ]; }

# --- an ending signal while a computation hangs: the program ends within a
# second all the same, terminal restored.  Also with the watchdog's own
# signal ignored at start (the shell's trap), which then stays ignored.
for case in "TERM:" "INT:" "HUP:" "TERM:trap '' ALRM; "; do
    sig=${case%%:*}
    before=${case#*:}
    what="SIG$sig${before:+ (SIGALRM ignored)}"
    rm -f "$work"/stuck
    start "$before$work/bw-stuck home.qth; echo status=\$?; $modes"
    check "$what: the table first" within table_shown
    pid=$(pid_of_run)
    touch "$work"/stuck
    check "$what: then a computation that does not come back" clock_still
    if [ -n "$before" ]; then
        kill -ALRM "$pid"
        sleep 0.7
        check "$what: an ignored SIGALRM stays ignored" not_ended
    fi
    kill -"$sig" "$pid"
    ms=$(ms_until_gone "$pid")
    check "$what while stuck: ended within a second (${ms} ms)" test "$ms" -lt 1000
    want=$((128 + $(kill -l "$sig")))
    check "$what while stuck: status $want" wait_for "^status=$want$"
    check "$what while stuck: terminal modes restored" wait_for '^raw=0$'
    check "$what while stuck: normal screen, cursor shown" flags 01
    check "$what while stuck: prompt in default colours" prompt_plain
done
rm -f "$work"/stuck

# --- a signal while nothing hangs: the cycle's own way out, well within it
start "$(run_bw home.qth)"
check "SIGTERM while tracking: the table first" within table_shown
pid=$(pid_of_run)
kill -TERM "$pid"
ms=$(ms_until_gone "$pid")
check "SIGTERM while tracking: ended within a second (${ms} ms)" test "$ms" -lt 1000
check "SIGTERM while tracking: status 143" wait_for '^status=143$'

# --- Ctrl-C and Ctrl-\ stay keys that quit
for key in 'C-c' 'C-\'; do
    start "$(run_bw home.qth)"
    within table_shown >/dev/null
    tm send-keys -t "$pane" "$key"
    check "$key quits with status 0" wait_for '^status=0$'
done

# --- the suspend key stops the job like the terminal's; fg brings it back
start "$work/bw home.qth"
check "suspend: the table first" within table_shown
pid=$(pid_of_run)
tm send-keys -t "$pane" C-z
check "Ctrl-Z: the program stopped" within stopped "$pid"
check "Ctrl-Z: the shell's prompt on the normal screen" wait_for 'Stopped'
check "Ctrl-Z: normal screen, cursor shown" flags 01
shell_modes() { tm send-keys -t "$pane" -l "$modes"; tm send-keys -t "$pane" Enter; wait_for '^raw=0$'; }
check "Ctrl-Z: the shell's terminal modes" shell_modes
tm send-keys -t "$pane" 'clear; fg; echo status=$?' Enter
check "fg: the table back" within table_shown
check "fg: the whole screen drawn again" eval 'row_is 1 "^ *home.qth" && row_is 18 "Loading data"'
check "fg: the program's screen, cursor hidden" flags 10
check "fg: tracking goes on" clock_moves
check "fg: the program running" test "$(state_of "$pid")" != T
tm send-keys -t "$pane" C-z
check "Ctrl-Z again: stopped" within stopped "$pid"
tm send-keys -t "$pane" 'fg; echo status=$?' Enter
check "fg again: the table back" within table_shown
tm send-keys -t "$pane" q
check "after a suspend: q quits with status 0" wait_for '^status=0$'
check "after a suspend: normal screen, cursor shown" flags 01

# --- the suspend key is the one the terminal's modes name; with SIGTSTP
# ignored (no job control) it does nothing, as the terminal's own
start "stty susp ^X; $work/bw home.qth"
within table_shown >/dev/null
pid=$(pid_of_run)
tm send-keys -t "$pane" C-x
check "stty susp ^X: Ctrl-X stops the program" within stopped "$pid"
tm send-keys -t "$pane" 'fg; echo status=$?' Enter
check "stty susp ^X: fg brings the table back" within table_shown
tm send-keys -t "$pane" C-z
check "stty susp ^X: Ctrl-Z is a key that quits" wait_for '^status=0$'
start "trap '' TSTP; $(run_bw home.qth)"
within table_shown >/dev/null
pid=$(pid_of_run)
tm send-keys -t "$pane" C-z
sleep 0.5
check "SIGTSTP ignored: Ctrl-Z does not stop the program" test "$(state_of "$pid")" != T
check "SIGTSTP ignored: Ctrl-Z does not end it" not_ended
check "SIGTSTP ignored: tracking goes on" clock_moves
kill -TSTP "$pid"
sleep 0.5
check "SIGTSTP ignored: a SIGTSTP from outside stays ignored" test "$(state_of "$pid")" != T
tm send-keys -t "$pane" q
check "SIGTSTP ignored: q quits with status 0" wait_for '^status=0$'

# --- SIGTSTP and SIGSTOP from outside, then SIGCONT from outside, with the
# program in the foreground of a shell without job control
tty_of_pane() { tm display -p -t "$pane" '#{pane_tty}'; }
start "sh -c '$work/bw home.qth; echo status=\$?'"
check "from outside: the table first" within table_shown
pid=$(pid_of_run)
kill -TSTP "$pid"
check "SIGTSTP: the program stopped" within stopped "$pid"
check "SIGTSTP: normal screen, cursor shown" within flags 01
check "SIGTSTP: the report on the normal screen" shows 'Orbit model: SGP'
kill -CONT "$pid"
check "SIGCONT: the table back" within table_shown
check "SIGCONT: the whole screen drawn again" eval 'row_is 1 "^ *home.qth" && row_is 18 "Loading data"'
check "SIGCONT: the program's screen, cursor hidden" flags 10
check "SIGCONT: tracking goes on" clock_moves
kill -STOP "$pid"
within stopped "$pid" >/dev/null
printf '\033[2J\033[HSCRIBBLED' > "$(tty_of_pane)"
check "SIGSTOP: the screen written over" within shows SCRIBBLED
kill -CONT "$pid"
check "SIGCONT after SIGSTOP: the whole screen drawn again" within eval '! shows SCRIBBLED && row_is 1 "^ *home.qth" && row_is 4 "^Satellite"'
check "SIGCONT after SIGSTOP: tracking goes on" clock_moves
tm send-keys -t "$pane" q
check "then q quits with status 0" wait_for '^status=0$'

finish signals
