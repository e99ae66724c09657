#!/usr/bin/env bash
# The world map in the real program, in tmux, under a UTF-8 and the C
# locale: terminals of 132 by 50, 80 by 50 and 200 by 60 read back by
# map_check.py (the station, each key at its row's subsatellite point and in
# column 81, the land in Braille or in ASCII), the night in its colour, and
# at 80 by 25 the table alone, in ASCII.
#   usage: tests/term_map.sh BIRDWATCH EXAMPLE-FOLDER
bin=$1
example=$2
# tmux itself reads and writes UTF-8; each run of the program names its own
# locale.
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
. "$(dirname "$0")"/tmux_lib.sh
read -r lat lon _ < "$work"/home.qth

map_holds() {   # the screen read back as a terminal of $1 by $2, UTF-8 when $3 is 1
    screen > "$work"/screen.txt
    "$python" "$here"/map_check.py "$work"/screen.txt "$1" "$2" "$lat" "$lon" "$3" > "$work"/map.log
}
check_map() { if within map_holds "$2" "$3" "$4"; then pass "$1"; else fail "$1"; cat "$work"/map.log; fi; }
# Cells of the map's rows in the night's colour (dark grey where the terminal
# has 16 colours, blue where it has 8), and none on the table's rows.
night_shown() {
    painted | awk -F'\t' '{ n = split($2, s, " "); for (c = 1; c <= n; c++) { split(s[c], fb, ";"); bg = fb[2]
                              if (bg == 100 || bg == 44) { if (NR >= 27) below++; else above++ } } }
                          END { exit !(below > 100 && above == 0) }'
}
ascii_only() { ! screen | LC_ALL=C grep -q '[^ -~]'; }

for locale in C.UTF-8 C; do
    utf8=0
    [ "$locale" = C.UTF-8 ] && utf8=1
    start_sized 132 50 "LC_ALL=$locale $(run_bw home.qth)"
    check "$locale 132x50: the table" within shows '^NOAA-18 '
    check_map "$locale 132x50: the map read back beside the plot" 132 50 $utf8
    check "$locale 132x50: the night in its colour" within night_shown
    tm resize-window -t "$pane" -x 80 -y 50
    check_map "$locale 80x50: the map read back" 80 50 $utf8
    tm resize-window -t "$pane" -x 200 -y 60
    check_map "$locale 200x60: the map read back" 200 60 $utf8
    tm resize-window -t "$pane" -x 110 -y 50
    check_map "$locale 110x50: the map over the whole width" 110 50 $utf8
    tm resize-window -t "$pane" -x 80 -y 25
    check "$locale 80x25: nothing past the table, all ASCII" within ascii_only
    check "$locale 80x25: nothing past column 80" test "$(screen | cut -c81- | tr -d ' \n' | wc -c)" = 0
    check "$locale: still running after the resizes" not_ended
    tm send-keys -t "$pane" x
    check "$locale: a key ends it with status 0" wait_for 'status=0'
done

finish map
