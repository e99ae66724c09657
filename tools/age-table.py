"""What an element set's age costs: the program's SGP against SGP4 (Debian's
python3-sgp4), with which the published sets are fitted, on the same sets,
at ages from 0 to 30 days after their epochs.  Prints, by orbit class, the
median and largest difference in position and in pointing from a station.
    usage: /usr/bin/python3 tools/age-table.py LOOK FOLDER [--ours] [--made N]
    (LOOK: build/look; FOLDER: one with sat-id.dat and keps.dat; --ours:
    against the program's own SGP4, --model sgp4, instead of the package's;
    --made N: N more sets of each high class, MEO, GEO and Molniya, made in
    the shape of real ones, with FOLDER's)
"""
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

from sgp4.api import Satrec

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
import make_sets  # noqa: E402

AGES = [0, 7, 14, 30]                 # days after the epoch
SAMPLES = [k * 1800 for k in range(48)]   # through one day, seconds
LAT, LON = math.radians(52.2053), math.radians(0.1218)   # the example's station


def station_at(unix):
    """The station in the inertial frame, km: a sphere is close enough for
    the angle between two directions to a satellite."""
    ds50 = unix / 86400.0 + 7306.0
    theta = math.fmod(1.72944494 + 6.3003880987 * ds50, 2 * math.pi) + LON
    r = 6378.135
    return (r * math.cos(LAT) * math.cos(theta), r * math.cos(LAT) * math.sin(theta), r * math.sin(LAT))


def orbit_class(sat):
    motion = sat.no_kozai * 1440 / (2 * math.pi)   # revolutions per day
    if sat.ecco > 0.5:
        return 'Molniya'
    if motion > 11:
        return 'LEO'
    if abs(motion - 1.0027) < 0.05:
        return 'GEO'
    return 'MEO'


MADE_EPOCH = 1795910400   # 2026 Nov 29 0h UTC, about the example's epochs

# The shapes of real sets of each high class: (name, inclination deg,
# eccentricity, mean motion rev/day, argument of perigee deg or None for
# any, first derivative of the mean motion rev/day^2, B*), each value drawn
# from its range.
SHAPES = {
    'MEO': [
        ('GPS', (54.5, 56.5), (0.001, 0.02), (2.0055, 2.0058), None, (-5e-7, 5e-7), (0, 0)),
        ('GLONASS', (64.3, 65.5), (0.0005, 0.003), (2.1314, 2.1316), None, (-5e-7, 5e-7), (0, 0)),
        ('GALILEO', (54.5, 57.5), (0.0001, 0.0008), (1.7047, 1.7049), None, (-1e-7, 1e-7), (0, 0)),
        ('BEIDOU', (54.5, 56.5), (0.0005, 0.003), (1.8625, 1.8627), None, (-1e-7, 1e-7), (0, 0)),
    ],
    'GEO': [
        ('GEO', (0.005, 0.1), (0.0001, 0.0006), (1.0026, 1.0028), None, (-3e-6, 3e-6), (0, 0)),
        ('GEO-INCL', (1.0, 14.0), (0.0002, 0.001), (1.0025, 1.0029), None, (-3e-6, 3e-6), (0, 0)),
    ],
    'Molniya': [
        ('MOLNIYA', (62.5, 64.5), (0.68, 0.74), (2.0055, 2.0070), (250.0, 290.0), (-1e-6, 1e-6), (0, 2e-3)),
    ],
}


def made_sets(count, folder):
    """Adds `count` sets of each high class to the sat-id.dat and keps.dat of
    `folder`, drawn with a fixed seed so that the table can be made again."""
    draw = random.Random(20261129)
    number = 91000
    with open(os.path.join(folder, 'sat-id.dat'), 'a') as ids, open(os.path.join(folder, 'keps.dat'), 'a') as keps:
        for cls, shapes in SHAPES.items():
            for k in range(count):
                name, incl, ecc, motion, argp, ndot, bstar = shapes[k % len(shapes)]
                u = lambda r: draw.uniform(*r)
                number += 1
                lines = make_sets.two_lines(number, MADE_EPOCH + draw.uniform(0, 86400), u(incl), draw.uniform(0, 360),
                                            u(ecc), u(argp) if argp else draw.uniform(0, 360), draw.uniform(0, 360),
                                            u(motion), u(ndot), u(bstar))
                label = '%s-%d' % (name[:7], k + 1)
                ids.write('%s %d\n' % (label, number))
                keps.write('%s\n%s\n%s\n' % (label, lines[0], lines[1]))


def main():
    args = sys.argv[1:]
    against_ours = '--ours' in args
    count = int(args[args.index('--made') + 1]) if '--made' in args else 0
    look, folder = args[0], args[1]
    if count:
        scratch = tempfile.mkdtemp()
        for name in ('sat-id.dat', 'keps.dat'):
            shutil.copy(os.path.join(folder, name), scratch)
        made_sets(count, scratch)
        try:
            table(look, scratch, against_ours)
        finally:
            shutil.rmtree(scratch)
    else:
        table(look, folder, against_ours)


def table(look, folder, against_ours):
    sets = {}
    lines = open(folder + '/keps.dat').read().splitlines()
    for k, line in enumerate(lines):
        if line.startswith('1 ') and k + 1 < len(lines) and lines[k + 1].startswith('2 '):
            sets[line[2:7]] = Satrec.twoline2rv(line, lines[k + 1])
    names = {}
    for words in (l.split() for l in open(folder + '/sat-id.dat')):
        if len(words) >= 2:
            names[words[0][:11]] = '%05d' % int(words[1])
    stats = {}
    for name, number in names.items():
        sat = sets[number]
        epoch = (sat.jdsatepoch + sat.jdsatepochF - 2440587.5) * 86400
        cls = orbit_class(sat)
        for age in AGES:
            times = [int(epoch + age * 86400 + s) for s in SAMPLES]
            out = subprocess.run([look, 'positions', folder] + [str(t) for t in times], check=True,
                                 capture_output=True, text=True).stdout
            reference = {}
            if against_ours:
                out4 = subprocess.run([look, 'positions', '--model', 'sgp4', folder] + [str(t) for t in times],
                                      check=True, capture_output=True, text=True).stdout
                for row in out4.splitlines():
                    f = row.split('|')
                    if f[0].strip() == name:
                        reference[int(f[1])] = [float(v) for v in f[2:5]]
            for row in out.splitlines():
                f = row.split('|')
                if f[0].strip() != name:
                    continue
                t = int(f[1])
                ours = [float(v) for v in f[2:5]]
                if against_ours:
                    if t not in reference:
                        continue
                    theirs = reference[t]
                else:
                    jd = t / 86400.0 + 2440587.5
                    err, theirs, _ = sat.sgp4(jd, 0.0)
                    if err:
                        continue
                s = station_at(t)
                a = [ours[k] - s[k] for k in range(3)]
                b = [theirs[k] - s[k] for k in range(3)]
                dot = sum(a[k] * b[k] for k in range(3)) / math.dist(a, [0] * 3) / math.dist(b, [0] * 3)
                angle = math.degrees(math.acos(max(-1.0, min(1.0, dot))))
                entry = stats.setdefault((cls, age), ([], []))
                entry[0].append(math.dist(ours, theirs))
                entry[1].append(angle)
    print('| class | age (days) | sets | position, median / max (km) | pointing, median / max (deg) |')
    print('|---|---|---|---|---|')
    counts = {}
    for name, number in names.items():
        counts[orbit_class(sets[number])] = counts.get(orbit_class(sets[number]), 0) + 1
    for cls in ['LEO', 'MEO', 'GEO', 'Molniya']:
        for age in AGES:
            if (cls, age) not in stats:
                continue
            pos, ang = stats[(cls, age)]
            print('| %s | %d | %d | %.1f / %.1f | %.3f / %.2f |' % (cls, age, counts[cls], statistics.median(pos),
                                                                  max(pos), statistics.median(ang), max(ang)))


if __name__ == '__main__':
    main()
