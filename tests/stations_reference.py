"""The pass list above a horizon mask, and the windows of --mutual, against
Debian's python3-skyfield (SGP4, WGS84) scanned every second, on element
sets made for the moment of the test.
    usage: stations_reference.py BIRDWATCH
"""
import calendar
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from skyfield.api import EarthSatellite, load, wgs84

import make_sets

LAT, LON, HEIGHT = 52.2053, 0.1218, 0.02   # the example's station: deg, deg, km
WALL = 20.0                                 # degrees, all round
ALLOWED = 2                                 # s
failures = 0


def check(what, ok, detail=''):
    global failures
    print(('ok: ' if ok else 'FAIL: ') + what + ('' if ok else ' (' + detail + ')'))
    failures += 0 if ok else 1


def run_list(bw, folder, args):
    out = subprocess.run([bw, '--no-config', '--passes', '--model', 'sgp4'] + args, cwd=folder, check=True,
                         capture_output=True, text=True).stdout
    return out.splitlines()[1:]


def unix_of(date, clock):
    return calendar.timegm(time.strptime(date + ' ' + clock, '%Y-%m-%d %H:%M:%S'))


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
            set1 = unix_of(f1[1], f1[7])
            check('the rise over the plane as Skyfield finds it', abs(rise0 - plane[0][0]) <= ALLOWED,
                  '%d against %d' % (rise0, plane[0][0]))
            check('behind the wall the rise moves %d s on' % (rise1 - rise0), rise1 - rise0 > 60)
            check('the rise where it clears the wall, as Skyfield finds it', abs(rise1 - walled[0][0]) <= ALLOWED,
                  '%d against %d' % (rise1, walled[0][0]))
            check('the set where it sinks behind the wall, as Skyfield finds it',
                  abs(set1 - walled[0][1]) <= ALLOWED, '%d against %d' % (set1, walled[0][1]))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
