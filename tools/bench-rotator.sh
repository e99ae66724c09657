#!/usr/bin/env bash
# The rotator through a made pass within a degree of the zenith from the
# example's station, on the simulated clock at --speed 5 (SPEED in the
# environment: another) with
# --live-control, against hamlib's dummy rotator (rotctld -m 1) with the
# limits given: the positions sent through the pass (from its -vvvv log)
# and the largest pointing error, the angle between the direction the
# dummy reads back and the satellite's as the program's own look computes
# it for the moment row 2 shows (half a second on).
#   usage: tools/bench-rotator.sh BIRDWATCH LOOK [LIMITS] [OPTION]...
#   e.g.   tools/bench-rotator.sh build/birdwatch build/look min_az=0,max_az=360,min_el=0,max_el=90
set -u
bin=$(realpath "$1"); look=$(realpath "$2"); limits=${3:-min_az=0,max_az=360,min_el=0,max_el=90}
shift $(( $# < 3 ? $# : 3 ))
python=/usr/bin/python3
here=$(dirname "$(realpath "$0")")/../tests
work=$(mktemp -d)
sock=birdwatch-bench-$$
tm() { tmux -L "$sock" -f /dev/null "$@"; }
rot_pid=
trap '[ -n "$rot_pid" ] && kill "$rot_pid" 2>/dev/null; tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$(dirname "$(realpath "$0")")"/../example/home.qth "$work"/
"$python" - "$here" "$work" <<'PY'
import sys, time
sys.path.insert(0, sys.argv[1])
import make_sets
lines = make_sets.over(90021, 52.01, 0.02, time.time() + 3 * 3600, 64.0, 15.2)   # through north at the top
open(sys.argv[2] + '/sat-id.dat', 'w').write('OVERHEAD 90021\n')
open(sys.argv[2] + '/keps.dat', 'w').write('OVERHEAD\n%s\n%s\n' % lines)
PY
line=$(cd "$work" && "$bin" --passes --format csv home.qth 2>/dev/null | awk -F, 'NR > 1 && $6 + 0 > 85 { print; exit }')
rise=$(date -u -d "$(cut -d, -f3 <<< "$line" | tr -d Z)" +%s)
set_at=$(date -u -d "$(cut -d, -f8 <<< "$line" | tr -d Z)" +%s)
port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
rotctld -m 1 -T 127.0.0.1 -t "$port" --set-conf="$limits" -vvvv > "$work"/rot.log 2>&1 &
rot_pid=$!
sleep 1
at=$(date -u -d "@$((rise - 60 * ${SPEED:-5} / 5 - 60))" '+%Y-%m-%d %H:%M:%S')
tm new-session -d -s bench -x 80 -y 25 "cd '$work' && '$bin' --at '$at' --speed "${SPEED:-5}" --live-control --rotator $port --follow OVERHEAD $* home.qth"
shown() { date -u -d "$(tm capture-pane -t bench -p | sed -n 2p | cut -c6-33 | sed 's/ UTC//')" +%s 2>/dev/null; }
sent() { grep -c '^rot_set_position called' "$work"/rot.log; }
until t=$(shown) && [ "$t" -ge "$rise" ]; do sleep 0.2; done
before=$(sent)
worst=0
while t=$(shown) && [ "$t" -lt "$set_at" ]; do
    p=$("$python" "$here"/ask_daemon.py "$port" p)
    l=$("$look" table "$work" "$work"/home.qth "$t" | head -1)
    l2=$("$look" table "$work" "$work"/home.qth "$((t + 1))" | head -1)
    worst=$("$python" - "$p" "$l" "$l2" "$worst" <<'PY'
import math, sys
try:
    az, el = map(float, sys.argv[1].split())
except ValueError:   # no answer this time
    print(sys.argv[4])
    sys.exit()
if el > 90:   # over the top: the same direction
    az, el = az + 180, 180 - el
one, two = sys.argv[2].split('|'), sys.argv[3].split('|')
sa = math.degrees(math.atan2(math.sin(math.radians(float(one[2]))) + math.sin(math.radians(float(two[2]))),
                             math.cos(math.radians(float(one[2]))) + math.cos(math.radians(float(two[2])))))
se = (float(one[1]) + float(two[1])) / 2
def vec(a, e):
    a, e = math.radians(a), math.radians(e)
    return (math.cos(e) * math.sin(a), math.cos(e) * math.cos(a), math.sin(e))
u, v = vec(az, el), vec(sa, se)
d = math.degrees(math.acos(max(-1, min(1, sum(x * y for x, y in zip(u, v))))))
print('%.1f' % max(d, float(sys.argv[4])))
PY
)
    sleep 0.3
done
echo "pass of $((set_at - rise)) s, highest $(cut -d, -f6 <<< "$line") degrees, limits $limits $*"
echo "positions sent through the pass: $(( $(sent) - before ))"
echo "largest pointing error: $worst degrees"
tm send-keys -t bench q
