"""Element sets made for a given moment, for tests that must not depend on
which real satellites happen to be up.

As a program:
    make_sets.py geo NAME NUMBER LONGITUDE [--at UNIX] [--age DAYS] [--format F]
prints a name line and the two lines of a geostationary set whose satellite
stands over LONGITUDE (degrees east) at the moment UNIX (default: now);
with --age the epoch lies DAYS before that moment (negative: after it).
    make_sets.py rising NAME NUMBER LATITUDE LONGITUDE HEIGHT SECONDS
prints the same for a low satellite that rises over the station at
LATITUDE, LONGITUDE (degrees, geodetic) and HEIGHT (km) SECONDS after now
and passes overhead, its rise found with skyfield (SGP4).
With --format csv, csv-reordered, json or xml: the same set as an OMM
record, as CelesTrak writes them (csv: a header line, then the record, in
CelesTrak's column order; csv-reordered: the columns reversed); NAME is
then the record's OBJECT_NAME, quoted as CSV needs.
"""
import argparse
import calendar
import math
import time


def checksum(line):
    """The two-line format's check digit: digits count as themselves, a
    minus sign as 1, over columns 1 to 68."""
    total = 0
    for ch in line[:68]:
        if ch.isdigit():
            total += int(ch)
        elif ch == '-':
            total += 1
    return str(total % 10)


def epoch_text(unix):
    """YYDDD.DDDDDDDD for a moment given as seconds since 1970, UTC."""
    t = time.gmtime(int(unix // 1))
    frac = (t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec + (unix - int(unix // 1))) / 86400.0
    text = '%02d%03d.%08d' % (t.tm_year % 100, t.tm_yday, round(frac * 1e8))
    if text.endswith('.100000000'):   # rounded up to the next day
        return epoch_text(int(unix // 1) + 1)
    return text


def exp_field(value):
    """A value in the form of the second-derivative and B* fields: sign,
    five digits behind an assumed point, signed power of ten."""
    if value == 0:
        return ' 00000-0'
    sign = '-' if value < 0 else ' '
    power = math.floor(math.log10(abs(value))) + 1
    mantissa = round(abs(value) / 10 ** power * 1e5)
    if mantissa >= 100000:
        mantissa //= 10
        power += 1
    return '%s%05d%s%d' % (sign, mantissa, '-' if power < 0 else '+', abs(power))


def two_lines(number, unix, incl, raan, ecc, argp, anomaly, motion, ndot=0.0, bstar=0.0):
    """The two lines of a set: angles in degrees, mean motion in
    revolutions per day, ndot in revolutions per day squared."""
    ndot_text = ('%.8f' % ndot).replace('0.', '.', 1)
    ndot_text = ndot_text if ndot < 0 else ' ' + ndot_text
    line1 = '1 %05dU 26001A   %s %s  00000-0 %s 0  999' % (
        number, epoch_text(unix), ndot_text, exp_field(bstar))
    line2 = '2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f    1' % (
        number, incl, raan % 360, round(ecc * 1e7), argp % 360, anomaly % 360, motion)
    return line1 + checksum(line1), line2 + checksum(line2)


def sidereal_degrees(unix):
    """Greenwich sidereal angle in degrees, by the program's own formula."""
    ds50 = unix / 86400.0 + 7306.0
    return math.degrees(math.fmod(1.72944494 + 6.3003880987 * ds50, 2 * math.pi))


SIDEREAL_DAY_MOTION = 1.00273791   # revolutions per day of a geostationary orbit


def geo(number, longitude, at, age_days=0.0):
    """A geostationary set standing over `longitude` (degrees east) at the
    moment `at`, with its epoch `age_days` before it."""
    epoch = at - age_days * 86400.0
    # Over the longitude at `at`: the mean longitude runs with the earth.
    anomaly = sidereal_degrees(at) + longitude - 360.0 * SIDEREAL_DAY_MOTION * age_days
    return two_lines(number, epoch, 0.0, 0.0, 0.0, 0.0, anomaly, SIDEREAL_DAY_MOTION)


def over(number, lat, lon, at, incl, motion, bstar=0.0):
    """A circular set whose satellite stands over geocentric latitude `lat`
    and longitude `lon` (degrees) at its epoch `at`, northbound, on an orbit
    of inclination `incl` (more than |lat|), with SGP4's drag term `bstar`
    (per earth radius)."""
    r = math.radians
    u = math.asin(math.sin(r(lat)) / math.sin(r(incl)))   # argument of latitude
    along = math.degrees(math.atan2(math.sin(u) * math.cos(r(incl)), math.cos(u)))
    raan = sidereal_degrees(at) + lon - along
    return two_lines(number, at, incl, raan, 0.0, 0.0, math.degrees(u), motion, bstar=bstar)


RISING_INCLINATION = 70.0   # degrees: more than any station latitude it is used for
RISING_MOTION = 15.2        # revolutions per day: some 420 km up


def rising(number, lat, lon, height, rise_at):
    """A low set whose satellite passes over the station (geodetic `lat`,
    `lon` in degrees, `height` in km) and rises there at `rise_at`: made to
    stand overhead at a guessed moment, then moved by the time its rise is
    found (by skyfield) to lie from that moment."""
    from skyfield.api import EarthSatellite, load, wgs84
    ts = load.timescale(builtin=True)
    station = wgs84.latlon(lat, lon, elevation_m=height * 1000)
    # Geocentric latitude of the point under the station.
    geocentric = math.degrees(math.atan((1 - 1 / 298.26) ** 2 * math.tan(math.radians(lat))))
    overhead = rise_at + 300.0
    for _ in range(3):
        lines = over(number, geocentric, lon, overhead, RISING_INCLINATION, RISING_MOTION)
        sat = EarthSatellite(lines[0], lines[1], ts=ts)
        # Unix seconds as UTC: ts.utc carries the seconds over.
        t0 = ts.utc(1970, 1, 1, 0, 0, overhead - 900)
        t1 = ts.utc(1970, 1, 1, 0, 0, overhead + 900)
        times, events = sat.find_events(station, t0, t1, altitude_degrees=0.0)
        rise = [t for t, e in zip(times, events) if e == 0]
        if not rise:
            raise SystemExit('no rise found for the made set')
        found = rise[0].utc_datetime().timestamp()
        overhead += rise_at - found
    return lines


CSV_COLUMNS = ['OBJECT_NAME', 'OBJECT_ID', 'EPOCH', 'MEAN_MOTION', 'ECCENTRICITY', 'INCLINATION',
               'RA_OF_ASC_NODE', 'ARG_OF_PERICENTER', 'MEAN_ANOMALY', 'EPHEMERIS_TYPE',
               'CLASSIFICATION_TYPE', 'NORAD_CAT_ID', 'ELEMENT_SET_NO', 'REV_AT_EPOCH', 'BSTAR',
               'MEAN_MOTION_DOT', 'MEAN_MOTION_DDOT']


def omm(name, number, lines):
    """The OMM columns of a set given as its two lines."""
    line1, line2 = lines
    year, day = int(line1[18:20]), float(line1[20:32])
    start = calendar.timegm((2000 + year if year < 57 else 1900 + year, 1, 1, 0, 0, 0))
    us = round((day - 1) * 86400e6)
    whole = int(start + us // 1000000)
    epoch = time.strftime('%Y-%m-%dT%H:%M:%S', time.gmtime(whole)) + '.%06d' % (us % 1000000)
    return {'OBJECT_NAME': name, 'OBJECT_ID': '2026-001A', 'EPOCH': epoch,
            'MEAN_MOTION': line2[52:63].strip(), 'ECCENTRICITY': '.' + line2[26:33],
            'INCLINATION': line2[8:16].strip(), 'RA_OF_ASC_NODE': line2[17:25].strip(),
            'ARG_OF_PERICENTER': line2[34:42].strip(), 'MEAN_ANOMALY': line2[43:51].strip(),
            'EPHEMERIS_TYPE': '0', 'CLASSIFICATION_TYPE': 'U', 'NORAD_CAT_ID': str(number),
            'ELEMENT_SET_NO': '999', 'REV_AT_EPOCH': '1', 'BSTAR': '0', 'MEAN_MOTION_DOT': '0',
            'MEAN_MOTION_DDOT': '0'}


def csv_field(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def write_omm(record, form):
    """The record in the form asked for, as text."""
    import json
    from xml.sax.saxutils import escape
    if form in ('csv', 'csv-reordered'):
        columns = CSV_COLUMNS if form == 'csv' else CSV_COLUMNS[::-1]
        return ','.join(columns) + '\r\n' + ','.join(csv_field(record[c]) for c in columns) + '\r\n'
    if form == 'json':
        return json.dumps([record], indent=1) + '\n'
    parts = {'metadata': ['OBJECT_NAME', 'OBJECT_ID'],
             'meanElements': ['EPOCH', 'MEAN_MOTION', 'ECCENTRICITY', 'INCLINATION', 'RA_OF_ASC_NODE',
                              'ARG_OF_PERICENTER', 'MEAN_ANOMALY'],
             'tleParameters': ['EPHEMERIS_TYPE', 'CLASSIFICATION_TYPE', 'NORAD_CAT_ID', 'ELEMENT_SET_NO',
                               'REV_AT_EPOCH', 'BSTAR', 'MEAN_MOTION_DOT', 'MEAN_MOTION_DDOT']}
    def part(p):
        return '<%s>%s</%s>' % (p, ''.join('<%s>%s</%s>' % (k, escape(record[k]), k) for k in parts[p]), p)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<ndm><omm id="CCSDS_OMM_VERS" version="2.0"><body><segment>'
            + part('metadata') + '<data>' + part('meanElements') + part('tleParameters')
            + '</data></segment></body></omm></ndm>\n')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('kind', choices=['geo', 'rising'])
    parser.add_argument('name')
    parser.add_argument('number', type=int)
    parser.add_argument('place', type=float, nargs='+',
                        help='geo: LONGITUDE; rising: LATITUDE LONGITUDE HEIGHT SECONDS')
    parser.add_argument('--at', type=float, default=None)
    parser.add_argument('--age', type=float, default=0.0)
    parser.add_argument('--format', choices=['tle', 'csv', 'csv-reordered', 'json', 'xml'], default='tle')
    args = parser.parse_args()
    at = time.time() if args.at is None else args.at
    # Two-line sets carry five digits: an OMM record's number goes in later.
    if args.kind == 'geo':
        lines = geo(args.number % 100000, args.place[0], at, args.age)
    else:
        lat, lon, height, seconds = args.place
        lines = rising(args.number % 100000, lat, lon, height, at + seconds)
    if args.format != 'tle':
        print(write_omm(omm(args.name, args.number, lines), args.format), end='')
        return
    print(args.name)
    for line in lines:
        print(line)


if __name__ == '__main__':
    main()
