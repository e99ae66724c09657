#!/usr/bin/env bash
# The real program in a real terminal: tmux runs it on a copy of the example
# folder, types keys and reads the screen back with its colours.
#   usage: terminal.sh BIRDWATCH EXAMPLE-FOLDER
set -u
bin=$(realpath "$1")
example=$(realpath "$2")
work=$(mktemp -d)
sock=birdwatch-test-$$
failures=0
trap 'tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

cp "$example"/sat-id.dat "$example"/keps.dat "$example"/home.qth "$work"/
printf 'keep me\n' > "$work"/temp.dat

tm() { tmux -L "$sock" -f /dev/null "$@"; }
screen() { tm capture-pane -t bw -p; }
colours() { tm capture-pane -t bw -p -e; }
row() { screen | sed -n "${1}p"; }
# Waits up to five seconds for the screen to show a pattern.
wait_for() {
    for _ in $(seq 50); do screen | grep -q -- "$1" && return 0; sleep 0.1; done
    return 1
}
# Starts a shell in an 80 by 25 terminal and runs a command line in it.
start() {
    tm kill-session -t bw 2>/dev/null
    tm new-session -d -s bw -x 80 -y 25 "cd '$work' && PS1='prompt> ' sh"
    tm set-option -t bw status off >/dev/null
    tm send-keys -t bw "$1" Enter
}
# The line of the screen holding $1 carries the escape sequence $2.
coloured() { colours | grep -- "$1" | grep -qF -- "$2"; }
row_is() { screen | sed -n "${1}p" | grep -q -- "$2"; }
settled_row_is() { sleep 0.3; row_is "$@"; }
matches() { [[ $1 =~ $2 ]]; }
data_rows() { [ "$(screen | sed -n 5,16p | grep -c '[NS], ')" = "$1" ]; }
not_ended() { ! screen | grep -q 'status='; }
flags() { [ "$(tm display -p -t bw '#{alternate_on}#{cursor_flag}')" = "$1" ]; }
# Rows 5 to 16: inverse (30 on 47) when the elevation in columns 19 to 23 is
# above 0, else bright white on black (97 on 40).  capture-pane -e writes a
# colour only where it changes, so the colour in force is carried along.
rows_coloured_by_elevation() {
    colours | sed -n 1,16p | awk -v esc=$'\e' '
        { line = $0
          if (index(line, esc "[30m" esc "[47m")) state = "inverse"
          if (index(line, esc "[97m" esc "[40m")) state = "plain"
          gsub(esc "\\[[0-9;]*m", "", line) }
        NR >= 5 && line ~ /[NS], / {
          shown = substr(line, 19, 5); el = shown + 0
          want = el > 0 ? "inverse" : "plain"
          if (shown == "  0.0") want = state   # within 0.05 deg: either
          if (state != want) { print "row " NR " (" line ") is " state; bad = 1 } }
        END { exit bad }'
}
prompt_plain() { colours | grep 'prompt>' | tail -1 | grep -qv $'\e\\[4[0-7]m'; }

# --- the screen, its columns, the clock and the colours
start "'$bin' home.qth; echo status=\$?"
check "table appears" wait_for 'Satellite   Azim. Elev.  Subsat. Point'
check "station name centred on row 1" test "$(row 1)" = "$(printf '%15s%s' '' home.qth)"
check "header on row 4" test "$(row 4)" = "Satellite   Azim. Elev.  Subsat. Point"
clock1=$(row 2)
check "clock line at column 6" matches "$clock1" '^ {5}[A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9:]{8} [0-9]{4} UTC$'
check "first row: name, then values in their columns" matches "$(row 5)" \
    '^ISS {9}[ 0-9]{3}\.[0-9] [- 0-9]{3}\.[0-9] {3}[ 0-9]{2}[NS], [ 0-9]{3}\.[0-9][EW]$'
check "twelve rows, the thirteenth satellite not shown" data_rows 12
sleep 1.2
check "clock advances" test "$(row 2)" != "$clock1"
check "geostationary QO-100 above the horizon: black on light grey" coloured 'QO-100' $'\e[30m\e[47m'
check "every row in the colours of its elevation" rows_coloured_by_elevation

# --- scrolling: up is towards later satellites
tm send-keys -t bw Up
check "cursor up moves one satellite" wait_for '^CSS  '
tm send-keys -t bw PageUp
check "page up stops at the last full page" wait_for '^QO-100  .*$'
check "page up: ARKTIKA-M1 on the last row" settled_row_is 16 '^ARKTIKA-M1' 
tm send-keys -t bw H
check "capital H scrolls like cursor up (stays on the last page)" settled_row_is 5 '^QO-100' 
tm send-keys -t bw NPage
check "page down back to the start" wait_for '^ISS  '

# --- a resize is not a key
tm resize-window -t bw -x 100 -y 30
sleep 0.5
check "larger terminal: still tracking" wait_for 'Satellite   Azim.'
tm resize-window -t bw -x 30 -y 10
check "small terminal: asks for a larger one" wait_for 'please make it 43 x 17'
tm resize-window -t bw -x 80 -y 25
check "back to size: the table again" wait_for 'Satellite   Azim.'
check "still running after resizes" not_ended

# --- any other key ends it with status 0 and the terminal restored
tm send-keys -t bw x
check "a plain key ends it with status 0" wait_for 'status=0'
check "normal screen back, cursor shown" flags 01
check "prompt in default colours" prompt_plain
check "temp.dat in the folder untouched" test "$(cat "$work"/temp.dat)" = "keep me"
check "start-up messages kept above the prompt" row_is 2 'Loading data for satellite ARKTIKA-M1' 

# --- Ctrl-C is a key; SIGTERM restores the terminal too
start "'$bin' home.qth; echo status=\$?"
wait_for 'Satellite' >/dev/null
tm send-keys -t bw C-c
check "Ctrl-C ends it with status 0" wait_for 'status=0'
start "'$bin' home.qth; echo status=\$?"
wait_for 'Satellite' >/dev/null
pkill -TERM -xf "$bin home.qth"
check "SIGTERM ends it with status 143" wait_for 'status=143'
check "after SIGTERM: normal screen, cursor shown" flags 01

# --- the station file asked for at the prompt, through the real standard input
start "'$bin'; echo status=\$?"
check "prompt for the station file" wait_for 'Station data found in file:'
tm send-keys -t bw "nowhere.qth home.qth" Enter
check "two words: the second is tried after its own prompt" wait_for 'Satellite   Azim.'
tm send-keys -t bw q
check "q ends it" wait_for 'status=0'

# --- errors before any screen work
(cd "$work" && "$bin" < /dev/null > out.txt 2> err.txt); rc=$?
check "end of input at the prompt: status 1" test $rc = 1
check "end of input: a message" grep -q 'end of input' "$work"/err.txt
mkdir "$work"/empty
(cd "$work"/empty && "$bin" home.qth > out.txt 2> err.txt); rc=$?
check "missing sat-id.dat: status 1" test $rc = 1
check "missing sat-id.dat: named with the reason" grep -q 'cannot open sat-id.dat: No such file or directory' "$work"/empty/err.txt
check "missing sat-id.dat: no terminal output" test ! -s "$work"/empty/out.txt
"$bin" --help | grep -q 'sat-id.dat'; check "--help names the files" test $? = 0

if [ "$failures" -ne 0 ]; then echo "$failures terminal checks failed"; exit 1; fi
echo "all terminal checks passed"
