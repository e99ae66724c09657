"""The table's range, range rate, received frequency and next rise or set,
against an independent reference: Debian's python3-skyfield (SGP4, WGS84,
the IAU earth rotation), on element sets made for the moment of the test,
where SGP and SGP4 agree closely.  Then each row for the moment it was
computed, a clock reading with a fraction of a second: its elevation and
azimuth under --model sgp4 against Debian's python3-sgp4 at that moment,
through the program's own station geometry.
    usage: reference.py LOOK     (LOOK: the program's figures, tests/look.cpp)
"""
import datetime
import math
import os
import subprocess
import sys
import tempfile
import time

from sgp4.api import Satrec
from skyfield.api import EarthSatellite, load, wgs84

import make_sets

LIGHT = 299792.458   # km/s
LAT, LON, HEIGHT = 52.2053, 0.1218, 0.02   # the example's station: deg, deg, km

failures = 0


def check(what, ok, detail=''):
    global failures
    print(('ok: ' if ok else 'FAIL: ') + what + ('' if ok else ' (' + detail + ')'))
    failures += 0 if ok else 1


def look_from_station(position, unix):
    """Elevation and azimuth (degrees) of a TEME position (km) at `unix`
    seconds, with the program's own sidereal angle and station on the
    ellipsoid, as observer/earth.cpp has them."""
    ds50 = unix / 86400.0 + 7306.0
    lonp = math.fmod(1.72944494 + 6.3003880987 * ds50, 2 * math.pi) + math.radians(LON)
    lat = math.radians(LAT)
    k1, k2 = 0.99330561499, 6378.15
    c2, s2 = math.cos(lat) ** 2, math.sin(lat) ** 2
    rho = k2 * math.sqrt((s2 * k1 * k1 + c2) / (s2 * k1 + c2))
    latp = math.atan(math.tan(lat) * k1)
    rho = HEIGHT / math.cos(latp - lat) + rho
    obs = (rho * math.cos(latp) * math.cos(lonp), rho * math.cos(latp) * math.sin(lonp), rho * math.sin(latp))
    up = (math.cos(lat) * math.cos(lonp), math.cos(lat) * math.sin(lonp), math.sin(lat))
    east = (-math.sin(lonp), math.cos(lonp), 0.0)
    north = (-math.sin(lat) * math.cos(lonp), -math.sin(lat) * math.sin(lonp), math.cos(lat))
    r = [position[k] - obs[k] for k in range(3)]
    d = math.sqrt(sum(v * v for v in r))
    dot = lambda a: sum(a[k] * r[k] for k in range(3)) / d
    return math.degrees(math.asin(dot(up))), math.degrees(math.atan2(dot(east), dot(north))) % 360


def check_moment(sets, out, reading):
    figures = {line.split('|')[0].strip(): line.split('|') for line in out.splitlines()}
    for name, _, _, lines in sets:
        got = figures[name]
        el, az = float(got[1]), float(got[2])
        sat = Satrec.twoline2rv(lines[0], lines[1])
        at = {}
        for label, unix in (('reading', reading), ('whole second', math.floor(reading))):
            err, position, _ = sat.sgp4(2440587.5, unix / 86400.0)
            at[label] = look_from_station(position, unix)
        want_el, want_az = at['reading']
        off = max(abs(el - want_el), abs((az - want_az + 180) % 360 - 180))
        check('%s at %.4f s past the second: elevation %.4f, azimuth %.4f against %.4f, %.4f' %
              (name, reading % 1, el, az, want_el, want_az), off <= 0.05, 'off by %.4f deg' % off)
        shown_az, shown_el = float(got[8][12:17]), float(got[8][18:23])
        check('%s: the row shows that moment' % name,
              abs(shown_el - want_el) <= 0.05 + 1e-9 and abs((shown_az - want_az + 180) % 360 - 180) <= 0.05 + 1e-9,
              got[8])
        if name == 'OVERHEAD':
            whole_el, whole_az = at['whole second']
            apart = max(abs(whole_el - want_el), abs((whole_az - want_az + 180) % 360 - 180))
            check('%s: the whole second would be %.2f deg off, past the target' % (name, apart), apart > 0.05)


def main():
    look = sys.argv[1]
    now = int(time.time())
    # (name, number, frequency MHz or None, the two lines)
    sets = [
        ('OVERHEAD', 90001, 145.8, make_sets.over(90001, LAT, LON, now, 65.0, 15.5)),
        ('EASTWARD', 90002, 437.0, make_sets.over(90002, 10.0, LON + 40, now, 65.0, 14.8)),
        ('POLAR', 90003, None, make_sets.over(90003, -30.0, LON - 100, now, 98.0, 14.3)),
        ('GEO', 90004, 10489.675, make_sets.geo(90004, LON + 10, now)),
    ]
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, 'sat-id.dat'), 'w') as f:
            for name, number, mhz, _ in sets:
                f.write('%s %d %s\n' % (name, number, '' if mhz is None else mhz))
        with open(os.path.join(folder, 'keps.dat'), 'w') as f:
            for name, _, _, lines in sets:
                f.write(name + '\n' + lines[0] + '\n' + lines[1] + '\n')
        station_file = os.path.join(folder, 'home.qth')
        with open(station_file, 'w') as f:
            f.write('%s %s %s\n' % (LAT, LON, HEIGHT))
        out = subprocess.run([look, 'table', folder, station_file, str(now)], check=True,
                             capture_output=True, text=True).stdout
        # A reading late in its second, where a row for the whole second
        # would be furthest off.
        reading = now + 0.8125
        out4 = subprocess.run([look, 'table', '--model', 'sgp4', folder, station_file, '%.4f' % reading], check=True,
                              capture_output=True, text=True).stdout
    check_moment(sets, out4, reading)

    ts = load.timescale(builtin=True)
    station = wgs84.latlon(LAT, LON, elevation_m=HEIGHT * 1000)
    t = ts.from_datetime(datetime.datetime.fromtimestamp(now, datetime.timezone.utc))
    figures = {line.split('|')[0].strip(): line.split('|') for line in out.splitlines()}
    for name, number, mhz, lines in sets:
        got = figures[name]
        el, rng, rrate = float(got[1]), float(got[3]), float(got[4])
        kind, found, when, row = got[5], got[6] == '1', int(got[7]), got[8]
        sat = EarthSatellite(lines[0], lines[1], name, ts)
        topo = (sat - station).at(t)
        _, _, distance, _, _, rate = topo.frame_latlon_and_rates(station)
        want_range, want_rate = distance.km, rate.km_per_s
        check('%s: range %.1f km against %.1f' % (name, rng, want_range),
              abs(rng - want_range) <= 2 + 0.001 * want_range)
        check('%s: range rate %.4f km/s against %.4f' % (name, rrate, want_rate), abs(rrate - want_rate) <= 0.02)
        shown_range, shown_rate = float(row[42:48]), float(row[48:55])
        check('%s: the row shows the range and the rate' % name,
              abs(shown_range - rng) <= 0.5 and abs(shown_rate - rrate) <= 0.005, row)
        if mhz is None:
            check('%s: no frequency, blanks' % name, row[55:66] == ' ' * 11, row)
        else:
            received = float(row[55:66])
            # What the range-rate tolerance allows, and the rounding of the field.
            allowed = mhz * 0.02 / LIGHT + 0.00005
            check('%s: received %.4f MHz against %.4f' % (name, received, mhz * (1 - want_rate / LIGHT)),
                  abs(received - mhz * (1 - want_rate / LIGHT)) <= allowed)
        # The next event of the kind the row shows, within a day.
        times, events = sat.find_events(station, t, ts.tt_jd(t.tt + 1.0), altitude_degrees=0.0)
        wanted = 0 if kind == 'rise' else 2
        ref = [tt for tt, e in zip(times, events) if e == wanted]
        label = row[67:70]
        check('%s: the row says %s for a %s' % (name, label, kind), label == ('AOS' if kind == 'rise' else 'LOS'), row)
        shown_when = row[71:79]
        if not ref:
            check('%s: no %s within a day, as the reference' % (name, kind), not found, str(when - now))
            check('%s: the row shows no time' % name, shown_when == '--:--:--', row)
            continue
        check('%s: the row shows the time of the event' % name,
              found and shown_when == time.strftime('%H:%M:%S', time.gmtime(when)), row)
        ref_unix = (ref[0].utc_datetime() - datetime.datetime(1970, 1, 1, tzinfo=datetime.timezone.utc)).total_seconds()
        check('%s: %s at %+d s against %+.0f s' % (name, kind, when - now, ref_unix - now),
              found and abs(when - ref_unix) <= 30)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
