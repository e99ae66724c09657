"""The table's range, range rate, received frequency and next rise or set,
against an independent reference: Debian's python3-skyfield (SGP4, WGS84,
the IAU earth rotation), on element sets made for the moment of the test,
where SGP and SGP4 agree closely.
    usage: reference.py LOOK     (LOOK: the program's figures, tests/look.cpp)
"""
import datetime
import os
import subprocess
import sys
import tempfile
import time

from skyfield.api import EarthSatellite, load, wgs84

import make_sets

LIGHT = 299792.458   # km/s
LAT, LON, HEIGHT = 52.2053, 0.1218, 0.02   # the example's station: deg, deg, km

failures = 0


def check(what, ok, detail=''):
    global failures
    print(('ok: ' if ok else 'FAIL: ') + what + ('' if ok else ' (' + detail + ')'))
    failures += 0 if ok else 1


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
