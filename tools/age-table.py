"""What an element set's age costs: the program's SGP against SGP4 (Debian's
python3-sgp4), with which the published sets are fitted, on the same sets,
at ages from 0 to 30 days after their epochs.  Prints, by orbit class, the
median and largest difference in position and in pointing from a station.
    usage: /usr/bin/python3 tools/age-table.py LOOK FOLDER [--ours]
    (LOOK: build/look; FOLDER: one with sat-id.dat and keps.dat; --ours:
    against the program's own SGP4, --model sgp4, instead of the package's)
"""
import math
import statistics
import subprocess
import sys

from sgp4.api import Satrec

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


def main():
    look, folder = sys.argv[1], sys.argv[2]
    ours = '--ours' in sys.argv[3:]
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
            if ours:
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
                if ours:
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
