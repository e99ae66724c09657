#!/usr/bin/env bash
# The simulated clock: --at a moment of a made pass and --speed 30, the rows
# against the program's own figures (look table) at the moments the clock
# line shows, row 2's banner, the keys that step the clock; without the
# options those keys quit.
#   usage: term_clock.sh BIRDWATCH EXAMPLE-FOLDER
bin=$1
example=$2
source "$(dirname "$0")/tmux_lib.sh"
look=$(dirname "$bin")/look

now=$(date +%s)
$python - "$here" "$work" "$now" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_sets
folder, now = sys.argv[2], int(sys.argv[3])
lines = make_sets.over(90001, 52.2053, 0.1218, now + 3 * 3600, 65.0, 15.5)
open(folder + '/sat-id.dat', 'w').write('BIRD1 90001\n')
open(folder + '/keps.dat', 'w').write('BIRD1\n' + lines[0] + '\n' + lines[1] + '\n')
PY
# The made pass, three hours from now: from a minute before its rise.
rise=$(cd "$work" && "$bin" --passes --format csv home.qth 2>/dev/null | awk -F, 'NR == 2 { print $3 }')
at=$(( $(date -u -d "${rise%Z}" +%s) - 60 ))
at_text=$(date -u -d "@$at" '+%Y-%m-%d %H:%M:%S')
start "$(run_bw --at "\"$at_text\"" --speed 30 home.qth)"
check "the table runs" wait_for 'BIRD1'
check "row 2: the banner from column 35" settled_row_is 2 '^.\{34\}SIMULATED x30 *$'
shown_at() { date -u -d "$(row 2 | cut -c6-33 | sed 's/ UTC//')" +%s; }
# The row's azimuth and elevation lie between the program's own figures at
# the second the clock line shows and the next (the row is computed within
# that second).
rows_agree() {
    local screen_now t
    screen_now=$(screen)
    t=$(date -u -d "$(sed -n 2p <<< "$screen_now" | cut -c6-33 | sed 's/ UTC//')" +%s) || return 1
    (( t >= at && t < at + 3600 )) || return 1
    $python - "$(sed -n 5p <<< "$screen_now")" \
        "$("$look" table "$work" "$work"/home.qth "$t" | head -1)" \
        "$("$look" table "$work" "$work"/home.qth "$((t + 1))" | head -1)" <<'PY'
import sys
row, first, second = sys.argv[1].split(), sys.argv[2].split('|'), sys.argv[3].split('|')
az, el = float(row[1]), float(row[2])
def between(v, a, b, wrap=False):
    if wrap and abs(a - b) > 180:
        return True   # across north within the second
    return min(a, b) - 0.05 <= v <= max(a, b) + 0.05
sys.exit(0 if between(el, float(first[1]), float(second[1])) and
         between(az, float(first[2]), float(second[2]), True) else 1)
PY
}
agreed=0
for _ in $(seq 10); do rows_agree && agreed=$((agreed + 1)); sleep 0.4; done
check "the rows are the program's figures at the simulated moments" test $agreed -ge 8
up_soon() { row 5 | grep -q 'LOS'; }
check "the pass rises on the simulated clock" within up_soon
# A key steps the clock by its amount (and the time the key took, at 30 times).
steps() {
    local key=$1 by=$2 before after
    before=$(shown_at)
    tm send-keys -t "$pane" "$key"
    for _ in $(seq 50); do
        after=$(shown_at)
        (( after - before >= by - 1 && after - before <= by + 150 )) && return 0
        sleep 0.1
    done
    echo "key $key: $before to $after" >&2
    return 1
}
while IFS='|' read -r key by; do
    check "key $key steps the clock by $by s" steps "$key" "$by"
done <<'KEYS'
+|60
>|3600
-|-60
<|-3600
KEYS
back_to_now() { local d=$(( $(shown_at) - $(date +%s) )); (( d >= -2 && d <= 150 )); }
tm send-keys -t "$pane" '='
check "= goes back to now" within back_to_now
check "... at the same speed" row_is 2 'SIMULATED x30'
check "the keys did not end it" not_ended
tm send-keys -t "$pane" q
check "another key ends it" wait_for 'status=0'

# Without the options: no banner, and those keys end the program.
for key in + - '>' '<' =; do
    start "$(run_bw home.qth)"
    wait_for 'BIRD1' >/dev/null
    tm send-keys -t "$pane" "$key"
    check "on the real clock $key ends it" wait_for 'status=0'
done
start "$(run_bw home.qth)"
check "on the real clock, no banner" settled_row_is 2 'UTC *$'
tm send-keys -t "$pane" q

finish term_clock
