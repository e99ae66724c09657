#!/usr/bin/env bash
# The passes' events, to an --on-event program and a --udp-events listener,
# against the pass list of the same window; the list as CSV and JSON, read
# by Python's own readers, against the text list.
#   usage: term_events.sh BIRDWATCH EXAMPLE-FOLDER
bin=$1
example=$2
source "$(dirname "$0")/tmux_lib.sh"

# Three made satellites rising over the example's station a few minutes
# apart; two are named to run a command, were a shell to read their names
# (a name is cut at 11 characters: the second is the one that would work).
now=$(date +%s)
$python - "$here" "$work" "$now" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import make_sets
folder, now = sys.argv[2], int(sys.argv[3])
names = ['BIRD1', '$(>pwned)', '$(touch${IFS}pwned)']
sets = [(name, make_sets.over(90001 + k, 52.2053, 0.1218, now + 900 + 240 * k, 65.0, 15.5))
        for k, name in enumerate(names)]
with open(folder + '/sat-id.dat', 'w') as f:
    f.write(''.join('%s %s%s\n' % (name, lines[0][2:7], ' 145.800' if k == 0 else '')
                    for k, (name, lines) in enumerate(sets)))
with open(folder + '/keps.dat', 'w') as f:
    f.write(''.join(name + '\n' + lines[0] + '\n' + lines[1] + '\n' for name, lines in sets))
PY
at=$((now + 120))   # before every warning: no pass under way
at_text=$(date -u -d "@$at" '+%Y-%m-%d %H:%M:%S')
(cd "$work" && "$bin" --passes --start "$at_text" --hours 1 --format json home.qth > list.json 2> /dev/null)
check "the pass list as JSON: status 0" test $? = 0

# --- the list as CSV and JSON, read by Python's readers, against the text
for format in text csv; do
    (cd "$work" && "$bin" --passes --start "$at_text" --hours 1 --format $format home.qth > list.$format 2> /dev/null)
done
check "CSV and JSON: the records of the text list" $python - "$work" <<'PY'
import csv, json, sys
folder = sys.argv[1]
text = [l.split() for l in open(folder + '/list.text').read().splitlines()[1:]]
rows = list(csv.DictReader(open(folder + '/list.csv', newline='')))
objects = json.load(open(folder + '/list.json'))
columns = ['satellite', 'number', 'rise', 'rise_azimuth', 'max_time', 'max_elevation', 'max_azimuth', 'set',
           'set_azimuth', 'duration_s', 'visibility']
assert len(text) == len(rows) == len(objects) >= 3, (len(text), len(rows), len(objects))
assert list(rows[0].keys()) == columns and all(list(o.keys()) == columns for o in objects)
def seconds(length):
    parts = [int(p) for p in length.split(':')]
    return sum(p * 60 ** (len(parts) - 1 - k) for k, p in enumerate(parts))
for t, r, o in zip(text, rows, objects):
    name, date, rise, rise_az, high_el, high, high_az, set_, set_az, length, seen = t
    assert r['satellite'] == o['satellite'] and r['satellite'][:11].rstrip() == name[:11], (r, name)
    assert r['rise'] == o['rise'] == date + 'T' + rise + 'Z'
    assert r['max_time'][11:19] == o['max_time'][11:19] == high and r['set'][11:19] == o['set'][11:19] == set_
    for key, shown in (('rise_azimuth', rise_az), ('max_elevation', high_el), ('max_azimuth', high_az),
                       ('set_azimuth', set_az)):
        assert r[key] == shown and '%.1f' % o[key] == shown, (key, r[key], o[key], shown)
    assert int(r['duration_s']) == o['duration_s'] == seconds(length)
    assert r['visibility'] == o['visibility'] == seen and int(r['number']) == o['number']
PY

# --- the events: a UDP listener and a program that writes its environment
port_file=$work/udp.port
"$python" "$here"/udp_listener.py "$work"/udp.log "$port_file" &
listener=$!
trap 'kill $listener 2>/dev/null; tm kill-server 2>/dev/null; rm -rf "$work"' EXIT
within test -s "$port_file"
cat > "$work"/hook <<'PY'
#!/usr/bin/python3
# One line an event: its variables, where each descriptor leads, and whether
# the program leads a session of its own.
import json, os
fds = {}
for fd in os.listdir('/proc/self/fd'):
    try:
        path = os.readlink('/proc/self/fd/' + fd)
    except OSError:
        continue   # the listing's own, closed since
    # Under libfaketime (the suite at other hours) the library opens its
    # shared memory in this process itself, after the program's exec.
    if not path.startswith('/dev/shm/faketime_shm'):
        fds[fd] = path
record = {'env': {k: v for k, v in os.environ.items() if k.startswith('BIRDWATCH_')}, 'fds': fds,
          'own_session': os.getsid(0) == os.getpid()}
with open('hook.log', 'a') as log:
    log.write(json.dumps(record) + '\n')
PY
chmod +x "$work"/hook
events=$($python -c 'import json, sys; print(4 * len(json.load(open(sys.argv[1]))))' "$work"/list.json)
start "$(run_bw --at "\"$at_text\"" --speed 60 --on-event ./hook --udp-events "127.0.0.1:$(cat "$port_file")" home.qth)"
check "the table runs" wait_for 'SIMULATED x60'
# The window's hour of passes at 60 times: under a minute.
for _ in $(seq 120); do
    [ "$(wc -l < "$work"/udp.log)" -ge "$events" ] && [ "$(wc -l < "$work"/hook.log 2>/dev/null)" -ge "$events" ] && break
    sleep 1
done
check "every event of the list's passes came" test "$(wc -l < "$work"/udp.log)" -ge "$events"
tm send-keys -t "$pane" q
check "q ends it" wait_for 'status=0'
check "the datagrams and the program's environment: the list's events, in order, within 1 s" \
    $python - "$work" <<'PY'
import json, sys, calendar, time
folder = sys.argv[1]
def unix(text):
    return calendar.timegm(time.strptime(text, '%Y-%m-%dT%H:%M:%SZ'))
expected = []
for p in json.load(open(folder + '/list.json')):
    for kind, at in (('PREAOS', unix(p['rise']) - 300), ('AOS', unix(p['rise'])), ('MAXEL', unix(p['max_time'])),
                     ('LOS', unix(p['set']))):
        expected.append((at, kind, p['satellite'], p['number'], p['max_elevation']))
expected.sort()
last = expected[-1][0]
datagrams = [json.loads(l) for l in open(folder + '/udp.log')]
keys = ['event', 'satellite', 'number', 'time', 'azimuth', 'elevation', 'max_elevation', 'frequency', 'simulated']
assert all(list(d.keys()) == keys for d in datagrams), datagrams[0]
hooks = []
for line in open(folder + '/hook.log'):
    record = json.loads(line)
    assert record['own_session'], record
    assert sorted(record['fds'].items()) == [(str(fd), '/dev/null') for fd in range(3)], record['fds']
    hooks.append(record['env'])
# The programs run side by side: their lines in the order of their events.
hooks.sort(key=lambda h: unix(h['BIRDWATCH_TIME']))
for got in (datagrams, hooks):
    seen = [g for g in got if unix(g['time'] if 'time' in g else g['BIRDWATCH_TIME']) <= last]
    assert len(seen) == len(expected), (len(seen), len(expected))
    times = [unix(g['time'] if 'time' in g else g['BIRDWATCH_TIME']) for g in seen]
    assert times == sorted(times), times
for d, h, e in zip(datagrams, hooks, expected):
    assert abs(unix(d['time']) - e[0]) <= 1 and (d['event'], d['satellite'], d['number']) == e[1:4], (d, e)
    assert d['max_elevation'] == e[4] and d['simulated'] is True, (d, e)
    assert d['frequency'] == (145.8 if d['satellite'] == 'BIRD1' else None), d
    assert h['BIRDWATCH_EVENT'] == d['event'] and h['BIRDWATCH_SATELLITE'] == d['satellite'], (h, d)
    assert h['BIRDWATCH_NUMBER'] == str(d['number']) and h['BIRDWATCH_TIME'] == d['time'], (h, d)
    assert float(h['BIRDWATCH_AZIMUTH']) == d['azimuth'] and float(h['BIRDWATCH_ELEVATION']) == d['elevation']
    assert float(h['BIRDWATCH_MAX_ELEVATION']) == d['max_elevation'] and h['BIRDWATCH_SIMULATED'] == '1'
    assert h['BIRDWATCH_FREQUENCY'] == ('145.8' if d['satellite'] == 'BIRD1' else '')
    if d['event'] == 'AOS':
        assert abs(d['elevation']) <= 0.5, d
PY
check "a satellite's name ran nothing" test ! -e "$work"/pwned

# --- a program that never ends: killed with its group after 60 s, while the
# table keeps its pace; the events past four at once dropped and counted
cat > "$work"/forever <<'SH'
#!/bin/sh
sleep 100000 &
echo "$$ $!" >> forever.pids
wait
SH
chmod +x "$work"/forever
start "$(run_bw --at "\"$at_text\"" --speed 60 --on-event ./forever home.qth)"
# Polls a condition twice a second for up to 30 s.
long_within() { for _ in $(seq 60); do "$@" && return 0; sleep 0.5; done; return 1; }
started() { [ "$(cat "$work"/forever.pids 2>/dev/null | wc -l)" = 4 ]; }
check "four programs run" long_within started
check "row 3: the events past four dropped, counted" long_within shows '^--on-event: [0-9]* events\{0,1\} dropped (4 programs at once)'
read -r -a held <<< "$(tr '\n' ' ' < "$work"/forever.pids)"
alive() { for p in "${held[@]}"; do kill -0 "$p" 2>/dev/null && return 0; done; return 1; }
check "... still running" alive
# The clock line goes on while they run, and until they are killed.
clock_line() { row 2 | cut -c6-33; }
paced=1
for _ in $(seq 40); do
    before=$(clock_line); sleep 2
    [ "$(clock_line)" != "$before" ] || paced=0
    alive || break
done
check "the table kept its pace while they ran" test $paced = 1
for _ in $(seq 30); do alive || break; sleep 1; done
none_alive() { ! alive; }
check "every program and what it started killed after 60 s" none_alive
tm send-keys -t "$pane" q
check "q ends it" wait_for 'status=0'

finish term_events
