"""The pass list's speed against Debian's python3-sgp4 (pure Python, without
its C++ accelerator), side by side on the same satellite-days: 250
low-orbit satellites over 7 days, made for the moment of the run.  Ours:
birdwatch --passes --hours=168 (processor time, the best of five runs).
Python: each satellite propagated every 30 s with its elevation computed,
on a share of the satellites (--python-sats, default 10; the best of three
runs), scaled to 250.  The best of several runs, on both sides, so that a
machine busy with other work counts as little as it can.
    usage: /usr/bin/python3 tools/bench-passes.py [BIRDWATCH] [--model sgp|sgp4] [--python-sats N]
"""
import argparse
import math
import os
import resource
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
import make_sets  # noqa: E402
from sgp4.api import Satrec, accelerated  # noqa: E402

SATS, HOURS, STEP = 250, 168, 30   # satellites, hours, the sampling interval in s
LAT, LON, HEIGHT = 52.2053, 0.1218, 0.02   # the example's station: deg, deg, km


def leo_sets(at):
    """250 low orbits of assorted planes and heights, their epoch at `at`."""
    sets = []
    for k in range(SATS):
        incl = 45 + (k * 37) % 55             # 45 to 99 degrees
        motion = 14.2 + (k * 0.137) % 1.4     # rev/day: some 350 to 900 km up
        sets.append(make_sets.two_lines(91000 + k, at, incl, (k * 47.3) % 360, 0.0005 + (k % 7) * 0.0003,
                                        (k * 71.1) % 360, (k * 113.7) % 360, motion))
    return sets


def cpu_of_child(argv, cwd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    out = subprocess.run(argv, cwd=cwd, check=True, capture_output=True, text=True).stdout
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime, out


def python_scan(lines, at):
    """Samples one satellite every 30 s over the span: position and elevation."""
    sat = Satrec.twoline2rv(lines[0], lines[1])
    jd0 = 2440587.5 + at / 86400.0
    lat, lon = math.radians(LAT), math.radians(LON)
    ae, f = 6378.135, 1 / 298.26
    e2 = f * (2 - f)
    n = ae / math.sqrt(1 - e2 * math.sin(lat) ** 2)
    sx = (n + HEIGHT) * math.cos(lat) * math.cos(lon)
    sy = (n + HEIGHT) * math.cos(lat) * math.sin(lon)
    sz = (n * (1 - e2) + HEIGHT) * math.sin(lat)
    up = (math.cos(lat) * math.cos(lon), math.cos(lat) * math.sin(lon), math.sin(lat))
    ups = 0
    for k in range(HOURS * 3600 // STEP + 1):
        fr = k * STEP / 86400.0
        err, r, _ = sat.sgp4(jd0, fr)
        if err:
            continue
        t = (jd0 - 2451545.0) + fr
        g = math.radians(280.46061837 + 360.98564736629 * t)   # Greenwich sidereal angle
        c, s = math.cos(g), math.sin(g)
        x, y, z = c * r[0] + s * r[1] - sx, -s * r[0] + c * r[1] - sy, r[2] - sz
        ups += (up[0] * x + up[1] * y + up[2] * z) > 0
    return ups


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('birdwatch', nargs='?', default='build/birdwatch')
    parser.add_argument('--model', default='sgp4')
    parser.add_argument('--python-sats', type=int, default=10)
    args = parser.parse_args()
    at = int(time.time())
    sets = leo_sets(at)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, 'sat-id.dat'), 'w') as f:
            for k in range(SATS):
                f.write('LEO-%03d %d\n' % (k, 91000 + k))
        with open(os.path.join(folder, 'keps.dat'), 'w') as f:
            for lines in sets:
                f.write(lines[0] + '\n' + lines[1] + '\n')
        with open(os.path.join(folder, 'home.qth'), 'w') as f:
            f.write('%s %s %s\n' % (LAT, LON, HEIGHT))
        start = time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(at))
        argv = [os.path.abspath(args.birdwatch), '--passes', '--hours=%d' % HOURS, '--model', args.model,
                '--start', start, 'home.qth']
        runs = [cpu_of_child(argv, folder) for _ in range(5)]
        ours = min(r[0] for r in runs)
        passes = len(runs[0][1].splitlines()) - 1
    share = max(1, min(SATS, args.python_sats))
    python = float('inf')
    for _ in range(3):
        t0 = time.process_time()
        for lines in sets[:share]:
            python_scan(lines, at)
        python = min(python, (time.process_time() - t0) * SATS / share)
    print('birdwatch --passes --hours=%d --model %s, %d low orbits: %.3f s of processor time, %d passes'
          % (HOURS, args.model, SATS, ours, passes))
    print('python3-sgp4 (accelerated: %s), every %d s, measured on %d, for %d: %.1f s'
          % (accelerated, STEP, share, SATS, python))
    print('ratio: %.0fx' % (python / ours))


if __name__ == '__main__':
    main()
