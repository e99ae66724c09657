"""The pass list against an independent reference: Debian's python3-sgp4
scanned every few seconds and refined, under --model sgp4, on element sets
made for the moment of the test (low, polar, eccentric and Molniya orbits
and some more low ones), over 24 hours; and its visibility and shadow
entries against Debian's python3-astropy's sun (get_sun, no download).
    usage: passes_reference.py BIRDWATCH LOOK [UNIX-SECONDS]   (default: now)
"""
import math
import os
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np
from sgp4.api import Satrec
from sgp4.propagation import gstime

import make_sets

LAT, LON, HEIGHT = 52.2053, 0.1218, 0.02   # the example's station: deg, deg, km
SPAN = 86400                               # s
SCAN = 5                                   # the reference's sampling, s
RE = 6378.135                              # the shadow's earth: a sphere of the equatorial radius, km
DARK = -6.0                                # degrees of the sun below the horizon for a dark sky

failures = 0


def check(what, ok, detail=''):
    global failures
    print(('ok: ' if ok else 'FAIL: ') + what + ('' if ok else ' (' + detail + ')'))
    failures += 0 if ok else 1


def station_vectors():
    """The station (km) and its up, east and north, earth-fixed, WGS84."""
    lat, lon = math.radians(LAT), math.radians(LON)
    a, f = 6378.137, 1 / 298.257223563
    e2 = f * (2 - f)
    n = a / math.sqrt(1 - e2 * math.sin(lat) ** 2)
    pos = np.array([(n + HEIGHT) * math.cos(lat) * math.cos(lon), (n + HEIGHT) * math.cos(lat) * math.sin(lon),
                    (n * (1 - e2) + HEIGHT) * math.sin(lat)])
    up = np.array([math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat)])
    east = np.array([-math.sin(lon), math.cos(lon), 0.0])
    north = np.cross(up, east)
    return pos, up, east, north


STATION, UP, EAST, NORTH = station_vectors()


class Reference:
    """One satellite through python-sgp4, seen from the station."""

    def __init__(self, lines):
        self.sat = Satrec.twoline2rv(lines[0], lines[1])

    def teme(self, t):
        whole = math.floor(t / 86400.0)
        err, r, _ = self.sat.sgp4(2440587.5 + whole, (t - whole * 86400.0) / 86400.0)
        return None if err else np.array(r)

    @staticmethod
    def turn(t):
        """The rotation from TEME to earth-fixed at t (polar motion left out)."""
        g = gstime(2440587.5 + t / 86400.0)
        c, s = math.cos(g), math.sin(g)
        return np.array([[c, s, 0.0], [-s, c, 0.0], [0.0, 0.0, 1.0]])

    def look(self, t):
        """Elevation and azimuth, degrees; elevation -90 without a position."""
        r = self.teme(t)
        if r is None:
            return -90.0, 0.0
        d = self.turn(t) @ r - STATION
        dist = np.linalg.norm(d)
        el = math.degrees(math.asin(np.dot(UP, d) / dist))
        az = math.degrees(math.atan2(np.dot(EAST, d), np.dot(NORTH, d))) % 360.0
        return el, az

    def crossing(self, lo, hi, rising):
        """The moment, to 0.01 s, at which the elevation passes 0 between lo and hi."""
        while hi - lo > 0.01:
            mid = (lo + hi) / 2
            if (self.look(mid)[0] > 0) == rising:
                hi = mid
            else:
                lo = mid
        return (lo + hi) / 2

    def top(self, a, b):
        """The highest point between a and b: a golden-section search after samples."""
        ts = np.arange(a, b, SCAN).tolist() + [b]
        best = max(ts, key=lambda t: self.look(t)[0])
        a, b = max(a, best - SCAN), min(b, best + SCAN)
        g = (math.sqrt(5) - 1) / 2
        while b - a > 0.01:
            c, d = b - g * (b - a), a + g * (b - a)
            if self.look(c)[0] > self.look(d)[0]:
                b = d
            else:
                a = c
        t = (a + b) / 2
        return t, self.look(t)[0]

    def passes(self, start, end):
        """(rise, set) of every pass from start to end: refined crossings."""
        found = []
        prev_t, prev_up = start, self.look(start)[0] > 0
        rise = start if prev_up else None
        for t in np.arange(start + SCAN, end + SCAN, SCAN):
            t = min(float(t), end)
            up = self.look(t)[0] > 0
            if up and not prev_up:
                rise = self.crossing(prev_t, t, True)
            elif prev_up and not up:
                found.append((rise, self.crossing(prev_t, t, False)))
            prev_t, prev_up = t, up
        if prev_up:
            found.append((rise, end))
        return found


class Sun:
    """astropy's sun in TEME every minute of the span, interpolated."""

    def __init__(self, start, end):
        from astropy.utils import iers
        iers.conf.auto_download = False
        iers.conf.iers_degraded_accuracy = 'ignore'
        from astropy import units
        from astropy.coordinates import TEME, get_sun
        from astropy.time import Time
        with warnings.catch_warnings():
            warnings.simplefilter('ignore')
            from astropy.utils.iers import conf  # noqa: F401
            self.grid = np.arange(start - 60, end + 120, 60.0)
            times = Time(self.grid, format='unix', scale='utc')
            sun = get_sun(times).transform_to(TEME(obstime=times))
            self.xyz = sun.cartesian.xyz.to(units.km).value

    def at(self, t):
        return np.array([np.interp(t, self.grid, self.xyz[k]) for k in range(3)])

    def sunlit(self, r, t):
        u = self.at(t) - r
        u /= np.linalg.norm(u)
        along = np.dot(r, u)
        return along >= 0 or np.linalg.norm(r - along * u) >= RE

    def elevation(self, t):
        """The sun's elevation at the station, degrees."""
        d = Reference.turn(t) @ self.at(t) - STATION
        return math.degrees(math.asin(np.dot(UP, d) / np.linalg.norm(d)))


def seen(ref, sun, rise, set_):
    """V, D or E through the pass, every second (every ten through a pass of
    hours); and the seconds that decide."""
    dark_lit = lit = 0
    step = 1.0 if set_ - rise < 3600 else 10.0
    for t in np.arange(math.ceil(rise), math.floor(set_) + 1, step):
        r = ref.teme(t)
        if r is None or not sun.sunlit(r, t):
            continue
        lit += step
        dark_lit += step * (sun.elevation(t) <= DARK)
    return ('V' if dark_lit else 'D' if lit else 'E'), dark_lit, lit


def shadow_changes(ref, sun, start, end):
    changes = []
    was = sun.sunlit(ref.teme(start), start)
    for t in np.arange(start + SCAN, end + SCAN, SCAN):
        t = min(float(t), end)
        now = sun.sunlit(ref.teme(t), t)
        if now != was:
            lo, hi = t - SCAN, t
            while hi - lo > 0.05:
                mid = (lo + hi) / 2
                if sun.sunlit(ref.teme(mid), mid) == was:
                    lo = mid
                else:
                    hi = mid
            changes.append(hi)
        was = now
    return changes


def clock(text):
    h, m, s = text.split(':')[-3:]
    return int(h) * 3600 + int(m) * 60 + int(s)


def parse(line, start):
    """A line of the list: name, rise, its azimuth, highest elevation, its
    time, its azimuth, set, its azimuth, length, visibility."""
    f = line.split()
    rise = int(time.mktime(time.strptime(f[1] + ' ' + f[2], '%Y-%m-%d %H:%M:%S')) - time.timezone)
    after = lambda text: rise + (clock(text) - rise % 86400) % 86400   # the first such time after the rise
    return {'name': f[0], 'rise': rise, 'rise_az': float(f[3]), 'high_el': float(f[4]), 'high': after(f[5]),
            'high_az': float(f[6]), 'set': after(f[7]), 'set_az': float(f[8]), 'length': f[9], 'seen': f[10]}


def az_off(a, b):
    return abs((a - b + 180) % 360 - 180)


def main():
    birdwatch, look = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    now = int(sys.argv[3]) if len(sys.argv) > 3 else int(time.time())
    sets = [
        # Over the station at the start: a pass under way.
        ('LOW', make_sets.over(90001, LAT, LON, now, 65.0, 15.5)),
        ('POLAR', make_sets.two_lines(90002, now, 98.0, 200.0, 0.001, 90.0, 30.0, 14.3)),
        ('ECCENTRIC', make_sets.two_lines(90003, now, 63.0, 40.0, 0.35, 250.0, 10.0, 7.92)),
        ('MOLNIYA', make_sets.two_lines(90004, now, 63.4, 100.0, 0.72, 270.0, 0.0, 2.006)),
        ('LEO-A', make_sets.two_lines(90005, now, 45.0, 30.0, 0.002, 0.0, 100.0, 15.2)),
        ('LEO-B', make_sets.two_lines(90006, now, 75.0, 130.0, 0.001, 0.0, 200.0, 14.9)),
        ('LEO-C', make_sets.two_lines(90007, now, 97.5, 250.0, 0.001, 0.0, 300.0, 15.0)),
        ('LEO-D', make_sets.two_lines(90008, now, 60.0, 320.0, 0.003, 0.0, 50.0, 15.8)),
    ]
    start_text = time.strftime('%Y-%m-%dT%H:%M:%S', time.gmtime(now))
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, 'sat-id.dat'), 'w') as f:
            for number, (name, _) in enumerate(sets):
                f.write('%s %d\n' % (name, 90001 + number))
        with open(os.path.join(folder, 'keps.dat'), 'w') as f:
            for name, lines in sets:
                f.write(name + '\n' + lines[0] + '\n' + lines[1] + '\n')
        station_file = os.path.join(folder, 'home.qth')
        with open(station_file, 'w') as f:
            f.write('%s %s %s\n' % (LAT, LON, HEIGHT))
        run = subprocess.run([birdwatch, '--no-config', '--passes', '--model', 'sgp4', '--start', start_text, 'home.qth'],
                             cwd=folder, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        shadows = subprocess.run([look, 'shadows', '--model', 'sgp4', folder, station_file, str(now),
                                  str(now + SPAN)], check=True, capture_output=True, text=True).stdout
    check('the list ends with status 0', run.returncode == 0, run.stderr)
    lines = run.stdout.splitlines()
    check('a header line beginning with Satellite', bool(lines) and lines[0].startswith('Satellite'), run.stdout[:200])
    listed = [parse(line, now) for line in lines[1:]]
    check('in order of rise', [p['rise'] for p in listed] == sorted(p['rise'] for p in listed))

    sun = Sun(now, now + SPAN)
    compared = 0
    kinds = set()
    for name, two in sets:
        ref = Reference(two)
        want = ref.passes(now, now + SPAN)
        got = [p for p in listed if p['name'] == name]
        long_ones = [w for w in want if w[1] - w[0] >= 30]
        matched = []
        for rise, set_ in long_ones:
            near = [p for p in got if abs(p['rise'] - rise) <= 2 and abs(p['set'] - set_) <= 2]
            check('%s: the pass from %+.1f s to %+.1f s found, rise and set within 2 s'
                  % (name, rise - now, set_ - now), len(near) == 1,
                  ' '.join('%+d..%+d' % (p['rise'] - now, p['set'] - now) for p in got))
            if near:
                matched.append((near[0], rise, set_))
        for p in got:
            check('%s: the pass from %+d s is one of the reference' % (name, p['rise'] - now),
                  any(abs(p['rise'] - w[0]) <= 2 for w in want))
        for p, rise, set_ in matched:
            top_t, top_el = ref.top(rise, set_)
            check('%s: highest %.1f at %+d s against %.2f at %+.1f s' % (name, p['high_el'], p['high'] - now,
                                                                          top_el, top_t - now),
                  abs(p['high'] - top_t) <= 5 and abs(p['high_el'] - top_el) <= 0.1 + 0.05)
            # An azimuth's error as an angle on the sky: near the zenith the
            # azimuth swings by degrees for a few metres of position.
            offs = [az_off(p[k + '_az'], ref.look(p[k])[1]) * math.cos(math.radians(ref.look(p[k])[0]))
                    for k in ('rise', 'high', 'set')]
            check('%s: azimuths of rise, highest and set within 0.5 degree on the sky (%s)'
                  % (name, ', '.join('%.2f' % o for o in offs)), max(offs) <= 0.5 + 0.05)
            letter, dark_lit, lit = seen(ref, sun, rise, set_)
            # A sunlit (or dark and sunlit) part of a few seconds may fall
            # between the list's samples of the sunlight.
            borderline = (letter == 'V' and dark_lit <= 10) or (letter != 'E' and lit <= 10)
            check('%s: the pass from %+d s is %s, as the reference (%d s sunlit, %d of them in a dark sky)'
                  % (name, rise - now, p['seen'], lit, dark_lit), p['seen'] == letter or borderline, letter)
            compared += 1
            kinds.add(letter)
        mine = [int(line.split('|')[1]) for line in shadows.splitlines() if line.split('|')[0].strip() == name]
        theirs = shadow_changes(ref, sun, now, now + SPAN)
        check('%s: %d shadow entries and exits, as the reference\'s %d' % (name, len(mine), len(theirs)),
              len(mine) == len(theirs))
        for t in theirs:
            check('%s: into or out of the shadow at %+.1f s, within 10 s' % (name, t - now),
                  any(abs(m - t) <= 10 for m in mine))
    check('a dozen passes or more compared (%d)' % compared, compared >= 12)
    print('visibility seen: ' + ' '.join(sorted(kinds)))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
