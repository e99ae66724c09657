"""The pass list above a horizon mask, and the windows of --mutual, against
Debian's python3-skyfield (SGP4, WGS84) scanned every second, on element
sets made for the moment of the test.
    usage: stations_reference.py BIRDWATCH
"""
import calendar
import csv
import io
import json
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from skyfield.api import EarthSatellite, load, wgs84

import make_sets

LAT, LON, HEIGHT = 52.2053, 0.1218, 0.02   # the example's station: deg, deg, km
FAR_LAT, FAR_LON = 40.0, 8.0                # a second station some 1,500 km away, at sea level
WALL = 20.0                                 # degrees, all round
ALLOWED = 2                                 # s
failures = 0


def check(what, ok, detail=''):
    global failures
    print(('ok: ' if ok else 'FAIL: ') + what + ('' if ok else ' (' + detail + ')'))
    failures += 0 if ok else 1


def run_out(bw, folder, args):
    return subprocess.run([bw, '--no-config', '--passes', '--model', 'sgp4'] + args, cwd=folder, check=True,
                          capture_output=True, text=True).stdout


def run_list(bw, folder, args):
    return run_out(bw, folder, args).splitlines()[1:]


def unix_of(date, clock):
    return calendar.timegm(time.strptime(date + ' ' + clock, '%Y-%m-%d %H:%M:%S'))


def later_of(date, clock, first):
    """A clock shown without its date, on the first moment's date or, past midnight, the next."""
    t = unix_of(date, clock)
    return t + 86400 if t < first else t


def stretches(up, t0):
    """(first second up, first second down again) of each run of True."""
    found, start = [], None
    for k, u in enumerate(up):
        if u and start is None:
            start = t0 + k
        if not u and start is not None:
            found.append((start, t0 + k))
            start = None
    if start is not None:
        found.append((start, t0 + len(up)))
    return found


def main():
    bw = sys.argv[1]
    now = int(time.time())
    ts = load.timescale(builtin=True)
    home = wgs84.latlon(LAT, LON, elevation_m=HEIGHT * 1000)
    # A pass that rises at 0 degrees ten minutes on, nearly overhead.
    lines = make_sets.rising(90001, LAT, LON, HEIGHT, now + 600)
    sat = EarthSatellite(lines[0], lines[1], 'MADE', ts)
    # Seconds on from a UTC time of now: ts.utc counts seconds past 1970
    # with the leap seconds between.
    g = time.gmtime(now)
    t = ts.utc(g.tm_year, g.tm_mon, g.tm_mday, g.tm_hour, g.tm_min, g.tm_sec + np.arange(3600))

    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, 'sat-id.dat'), 'w') as f:
            f.write('MADE 90001\n')
        with open(os.path.join(folder, 'keps.dat'), 'w') as f:
            f.write('MADE\n' + lines[0] + '\n' + lines[1] + '\n')
        with open(os.path.join(folder, 'home.qth'), 'w') as f:
            f.write('%s %s %s\n' % (LAT, LON, HEIGHT))
        with open(os.path.join(folder, 'wall.dat'), 'w') as f:
            f.write(''.join('%d %g\n' % (a, WALL) for a in range(0, 360, 10)))
        start = time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(now))

        # --- behind a 20-degree wall the rise moves to where it clears it
        alt, _, _ = (sat - home).at(t).altaz()
        plane = stretches(alt.degrees > 0, now)
        walled = stretches(alt.degrees > WALL, now)
        listed = run_list(bw, folder, ['--start', start, '--hours', '1', 'home.qth'])
        masked = run_list(bw, folder, ['--start', start, '--hours', '1', '--horizon', 'wall.dat', 'home.qth'])
        check('one pass over the plane and one over the wall', len(plane) == 1 and len(walled) == 1,
              '%s %s' % (plane, walled))
        check('the list has one pass each way', len(listed) == 1 and len(masked) == 1, '%s %s' % (listed, masked))
        if len(plane) == len(walled) == len(listed) == len(masked) == 1:
            f0, f1 = listed[0].split(), masked[0].split()
            rise0, rise1 = unix_of(f0[1], f0[2]), unix_of(f1[1], f1[2])
            set1 = later_of(f1[1], f1[7], rise1)
            check('the rise over the plane as Skyfield finds it', abs(rise0 - plane[0][0]) <= ALLOWED,
                  '%d against %d' % (rise0, plane[0][0]))
            check('behind the wall the rise moves %d s on' % (rise1 - rise0), rise1 - rise0 > 60)
            check('the rise where it clears the wall, as Skyfield finds it', abs(rise1 - walled[0][0]) <= ALLOWED,
                  '%d against %d' % (rise1, walled[0][0]))
            check('the set where it sinks behind the wall, as Skyfield finds it',
                  abs(set1 - walled[0][1]) <= ALLOWED, '%d against %d' % (set1, walled[0][1]))

        # --- several stations: each line led by its station, each station's lines its own list
        with open(os.path.join(folder, 'far.qth'), 'w') as f:
            f.write('%s %s 0\n' % (FAR_LAT, FAR_LON))
        with open(os.path.join(folder, 'sat-id.dat'), 'w') as f:
            f.write('MADE 90001\nMIDDLE 90002\n')
        middle = make_sets.over(90002, (LAT + FAR_LAT) / 2, (LON + FAR_LON) / 2, now + 1500, 70.0, 15.2)
        with open(os.path.join(folder, 'keps.dat'), 'a') as f:
            f.write('MIDDLE\n' + middle[0] + '\n' + middle[1] + '\n')
        span = ['--start', start, '--hours', '2']
        both = run_list(bw, folder, span + ['home.qth', 'far.qth'])
        alone = {name: run_list(bw, folder, span + [name]) for name in ('home.qth', 'far.qth')}
        for name in alone:
            own = [line[len('home.qth') + 1:] for line in both if line.startswith(name + ' ')]
            check('two stations: the lines of %s are its own list' % name, own == alone[name] and own,
                  '%s against %s' % (own, alone[name]))
        check('two stations: in order of rise', [l.split()[2:4] for l in both] ==
              sorted([l.split()[2:4] for l in both]))
        check('a locator for a station', run_list(bw, folder, span + ['home.qth', 'IO91wm'])[1:] != [])

        # --- as CSV and JSON: a first column "station", then each station's own records
        for form, read in (('csv', lambda text: list(csv.DictReader(io.StringIO(text)))), ('json', json.loads)):
            records = read(run_out(bw, folder, span + ['--format', form, 'home.qth', 'far.qth']))
            own = {name: read(run_out(bw, folder, span + ['--format', form, name])) for name in alone}
            check('%s of two stations: "station" leads the columns' % form,
                  bool(records) and all(list(r.keys()) == ['station'] + list(own['home.qth'][0].keys())
                                        for r in records), records[:1])
            for name in own:
                mine = [{k: v for k, v in r.items() if k != 'station'} for r in records if r['station'] == name]
                check('%s of two stations: the records of %s are its own list' % (form, name),
                      mine == own[name] and len(mine) == len(alone[name]), '%s against %s' % (mine, own[name]))

        # --- --mutual: the windows above both horizons at once, against a scan of every second
        far = wgs84.latlon(FAR_LAT, FAR_LON, elevation_m=0)
        mutual = run_list(bw, folder, ['--start', start, '--hours', '1', '--mutual', 'home.qth', 'far.qth'])
        for name, lines_of in (('MADE', lines), ('MIDDLE', middle)):
            s = EarthSatellite(lines_of[0], lines_of[1], name, ts)
            alt_home = (s - home).at(t).altaz()[0].degrees
            alt_far = (s - far).at(t).altaz()[0].degrees
            low = np.minimum(alt_home, alt_far)
            want = stretches(low > 0, now)
            got = [l.split() for l in mutual if l.split()[0] == name]
            check('%s: %d mutual windows as the scan finds' % (name, len(want)), len(got) == len(want),
                  '%s against %s' % (got, want))
            for g, w in zip(got, want):
                g_start = unix_of(g[1], g[2])
                g_end, g_best = later_of(g[1], g[3], g_start), later_of(g[1], g[5], g_start)
                check('%s: window from %s to %s within %d s' % (name, g[2], g[3], ALLOWED),
                      abs(g_start - w[0]) <= ALLOWED and abs(g_end - w[1]) <= ALLOWED,
                      '%d..%d against %d..%d' % (g_start, g_end, w[0], w[1]))
                k = int(np.argmax(low[w[0] - now:w[1] - now])) + w[0]
                check('%s: the best moment and its elevation %s' % (name, g[6]),
                      abs(float(g[6]) - low[k - now]) <= 0.2 and abs(low[g_best - now] - low[k - now]) <= 0.2,
                      'at %d, %.2f; the scan at %d, %.2f' % (g_best, float(g[6]), k, low[k - now]))
            check('%s: some mutual window' % name, name == 'MADE' or len(want) > 0)
        # --- the windows as CSV and JSON: the text's values
        window_keys = ['satellite', 'number', 'start', 'end', 'duration_s', 'best_time', 'best_elevation']
        shown = [l.split() for l in mutual]
        for form, read in (('csv', lambda text: list(csv.DictReader(io.StringIO(text)))), ('json', json.loads)):
            records = read(run_out(bw, folder, ['--start', start, '--hours', '1', '--mutual', '--format', form,
                                                'home.qth', 'far.qth']))
            check('--mutual as %s: a record a window, its columns' % form,
                  len(records) == len(shown) > 0 and all(list(r.keys()) == window_keys for r in records),
                  '%s against %s' % (records, shown))
            for r, w in zip(records, shown):
                check('--mutual as %s: %s from %s as the text' % (form, w[0], w[2]),
                      r['satellite'] == w[0] and r['start'] == w[1] + 'T' + w[2] + 'Z' and
                      r['end'][11:19] == w[3] and r['best_time'][11:19] == w[5] and
                      '%.1f' % float(r['best_elevation']) == w[6] and
                      int(r['duration_s']) == unix_of(r['end'][:10], r['end'][11:19]) - unix_of(w[1], w[2]),
                      '%s against %s' % (r, w))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
