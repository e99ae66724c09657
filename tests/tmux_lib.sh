# What every check of the real program in tmux shares: a tmux server of
# its own, a copy of the example folder, the program started in a terminal,
# the screen read back with its colours, and the counting of failures.
#   usage: set bin (the program) and example (its example folder), then
#   source tmux_lib.sh; end with finish NAME.
set -u
bin=$(realpath "$bin")
example=$(realpath "$example")
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
python=/usr/bin/python3   # Debian's own, whatever python3 comes first on PATH
work=$(mktemp -d)
sock=birdwatch-test-$$
failures=0

tm() { tmux -L "$sock" -f /dev/null "$@"; }
# Every daemon a script starts is put in daemons and stopped by its pid,
# also when a check fails.
daemons=()
stop_daemons() { local p; for p in "${daemons[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; daemons=(); }
trap 'stop_daemons; tm kill-server 2>/dev/null; rm -rf "$work"' EXIT

failed=()
fail() { echo "FAIL: $*"; failures=$((failures + 1)); failed+=("$*"); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
# Polls a condition ten times a second for up to 20 seconds: on a machine
# busy with other work a new terminal, its shell and the program in it may
# take several seconds to start (a condition that holds returns at once).
within() { for _ in $(seq 200); do "$@" && return 0; sleep 0.1; done; return 1; }
# The table's clock (row 2) changes twice, each time within 1.2 s: no frame
# waits on anything.  Tried three times, as a machine busy with other work
# may hold the terminal back once.
clock_steps() {
    local c1 c2; c1=$(row 2); sleep 1.2; c2=$(row 2)
    [ "$c1" != "$c2" ] || return 1
    sleep 1.2; [ "$(row 2)" != "$c2" ]
}
clock_goes_on() { clock_steps || clock_steps || clock_steps; }

cp "$example"/sat-id.dat "$example"/keps.dat "$example"/home.qth "$work"/
printf 'keep me\n' > "$work"/temp.dat

# The settings file of the machine's user never reaches the tests: the
# configuration folder is one of the test's own.
export XDG_CONFIG_HOME=$work/config
# Nor does the program write the state folder of the machine's user.
export XDG_STATE_HOME=$work/state

# One server for the whole script, held by a session that never ends: a
# server left without sessions exits, and a session started while it is
# going down is lost with it.
tm new-session -d -s keep -x 80 -y 25 'sleep 100000' || { echo "tmux does not start"; exit 1; }
runs=0
pane=none
# Starts a shell in a new terminal of $1 by $2 in folder $4 (default the
# work folder) and runs the command line $3 in it; the previous terminal is
# closed.
start_sized() {
    local folder=${4:-$work}
    [ "$pane" = none ] || tm kill-session -t "$pane" 2>/dev/null
    runs=$((runs + 1))
    pane=bw$runs
    rm -f "$folder"/bw.pid
    tm new-session -d -s "$pane" -x "$1" -y "$2" "cd '$folder' && PS1='prompt> ' sh"
    tm set-option -t "$pane" status off >/dev/null
    # Keys sent before the shell is up are echoed by the terminal first,
    # and the shell's prompt then lands before the command's first output
    # line: the command goes once the prompt shows.
    within shows '^prompt>' || echo "the shell's prompt did not show"
    tm send-keys -t "$pane" "$3" Enter
}
# The same in an 80 by 25 terminal: the command line $1, in folder $2.
start() { start_sized 80 25 "$1" "${2:-$work}"; }
# The program's command line, run so that its pid lands in bw.pid of the
# folder it runs in.
printf '#!/bin/sh\necho $$ > bw.pid\nexec "%s" "$@"\n' "$bin" > "$work"/bw
chmod +x "$work"/bw
run_bw() { echo "$work/bw $*; echo status=\$?"; }
pid_of_run() { within test -s "${1:-$work}"/bw.pid && cat "${1:-$work}"/bw.pid; }

screen() { tm capture-pane -t "$pane" -p; }
row() { screen | sed -n "${1}p"; }
shows() { screen | grep -q -- "$1"; }
wait_for() { within shows "$1"; }
row_is() { row "$1" | grep -q -- "$2"; }
settled_row_is() { sleep 0.3; row_is "$@"; }
matches() { [[ $1 =~ $2 ]]; }
data_rows() { [ "$(screen | sed -n 5,16p | grep -c '[NS], ')" = "$1" ]; }
not_ended() { ! shows 'status='; }
flags() { [ "$(tm display -p -t "$pane" '#{alternate_on}#{cursor_flag}')" = "$1" ]; }

# The screen as painted: one line per row, its text, a tab, then for every
# column the colours in force there as "fg;bg" (SGR numbers, 39;49 for the
# terminal's defaults).  capture-pane -e writes a colour only where it
# changes, so the colour in force is carried across cells and lines.
painted() {
    tm capture-pane -t "$pane" -p -e -N | awk -v esc=$'\e' '
        BEGIN { fg = 39; bg = 49 }
        function sgr(params,   n, p, k) {
            n = split(params, p, ";")
            if (n == 0) { fg = 39; bg = 49 }
            for (k = 1; k <= n; k++) {
                if (p[k] == "" || p[k] == 0) { fg = 39; bg = 49 }
                else if (p[k] == 38 || p[k] == 48) { if (p[k] == 38) fg = p[k] ";" p[k+1] ";" p[k+2]; else bg = p[k] ";" p[k+1] ";" p[k+2]; k += 2 }
                else if ((p[k] >= 30 && p[k] <= 37) || (p[k] >= 90 && p[k] <= 97) || p[k] == 39) fg = p[k]
                else if ((p[k] >= 40 && p[k] <= 47) || (p[k] >= 100 && p[k] <= 107) || p[k] == 49) bg = p[k]
            }
        }
        { text = ""; cols = ""; line = $0
          while (length(line) > 0) {
              if (substr(line, 1, 2) == esc "[") {
                  match(line, /^\033\[[0-9;]*[A-Za-z]/)
                  seq = substr(line, 3, RLENGTH - 3)
                  if (substr(line, RLENGTH, 1) == "m") sgr(seq)
                  line = substr(line, RLENGTH + 1)
              } else {
                  text = text substr(line, 1, 1); cols = cols " " fg ";" bg
                  line = substr(line, 2)
              }
          }
          print text "\t" substr(cols, 2) }'
}
# The colours in force at row $1, column $2.
colour_at() { painted | awk -F'\t' -v r="$1" -v c="$2" 'NR == r { split($2, s, " "); print (c in s) ? s[c] : "none" }'; }
inverse=30\;47   # black on light grey: above the horizon
plain=97\;40     # bright white on black: at or below it
default=39\;49
# Every cell of row $1 from column $2 to $3 is in colours $4.
row_coloured() {
    painted | awk -F'\t' -v r="$1" -v a="$2" -v b="$3" -v want="$4" '
        NR == r { n = split($2, s, " "); for (c = a; c <= b; c++) if (c > n || s[c] != want) bad = 1 }
        END { exit bad }'
}
# The row of the satellite named $1, and that row is in colours $2.
named_row() { screen | grep -n -- "^$1 " | head -1 | cut -d: -f1; }
named_row_coloured() { local r; r=$(named_row "$1"); [ -n "$r" ] && row_coloured "$r" 1 80 "$2"; }
# Rows 5 to 16: inverse when the elevation shown in columns 19 to 23 is
# above 0, else plain; an elevation shown as 0.0 may be either.
rows_coloured_by_elevation() {
    painted | awk -F'\t' -v inv="$inverse" -v pl="$plain" '
        NR >= 5 && NR <= 16 && $1 ~ /[NS], / {
          split($2, s, " "); shown = substr($1, 19, 5)
          want = shown + 0 > 0 ? inv : pl
          for (c = 1; c <= 80; c++)
            if (s[c] != want && shown != "  0.0") { print "row " NR " (" $1 ") column " c " is " s[c]; bad = 1; break } }
        END { exit bad }'
}
# File $1 holds a start-up report as plain text: lines " TEXT", each whole
# with its line end, no carriage return, escape or loading line.
plain_report() {
    [ -s "$1" ] && [ -z "$(tail -c 1 "$1")" ] && ! grep -q $'[\r\e]' "$1" &&
        ! grep -q 'Loading data for satellite' "$1" && ! grep -qv '^ [^ ]' "$1"
}
prompt_plain() { local r; r=$(screen | grep -n 'prompt>' | tail -1 | cut -d: -f1); row_coloured "$r" 1 8 "$default"; }

# Ends the script: its status tells whether every check passed.
finish() {
    if [ "$failures" -ne 0 ]; then
        # Named again last, where a log cut short in its middle still shows them.
        local f; for f in "${failed[@]}"; do echo "failed: $f"; done
        echo "$failures $1 checks failed"; exit 1
    fi
    echo "all $1 checks passed"
}
