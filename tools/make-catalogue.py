#!/usr/bin/python3
"""A whole catalogue of made sets, for measuring how the program reads a
large element file and tracks a long list: RECORDS geostationary sets made
for now (numbers 1 to RECORDS, spread round the equator), or as many as
reach MEGABYTES, in the form asked for, written to DIR/keps.FORMAT, with
DIR/sat-id.dat listing LISTED of them (default 250) spread through the
file.  With --low the sets are of low orbits instead (some 400 to 1,400 km
up, circular, their planes and places spread), which rise and set over any
station several times a day.
    usage: tools/make-catalogue.py [--low] [--listed LISTED] FORMAT (RECORDS | --megabytes MB) DIR
    FORMAT: tle, csv, json or xml
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
import make_sets  # noqa: E402

LISTED = 250   # the list's size unless --listed says otherwise


def low(number, at):
    """A low circular orbit: inclination, node, place on the orbit and
    height spread by the number (golden-ratio steps, so that no two are
    alike)."""
    spread = lambda k: (number * k) % 1.0
    incl = 20 + 80 * spread(0.6180339887)
    motion = 12.8 + 2.6 * spread(0.7548776662)   # revolutions a day: some 1,400 to 400 km up
    return make_sets.two_lines(number % 100000, at, incl, 360 * spread(0.5698402910), 0.0, 0.0,
                               360 * spread(0.4142135624), motion)


def record_text(form, number, at, orbits):
    lines = low(number, at) if orbits == 'low' else make_sets.geo(number % 100000, number % 360, at)
    if form == 'tle':
        return 'SAT %d\n%s\n%s\n' % (number, lines[0], lines[1])
    record = make_sets.omm('SAT %d' % number, number, lines)
    if form == 'csv':
        return make_sets.write_omm(record, 'csv').split('\r\n', 1)[1]
    if form == 'json':
        return json.dumps(record, indent=1)
    whole = make_sets.write_omm(record, 'xml')
    return whole[whole.index('<omm '):whole.rindex('</ndm>')] + '\n'


def main():
    args = sys.argv[1:]
    orbits, listed = 'geo', LISTED
    while args and args[0] in ('--low', '--listed'):
        if args[0] == '--low':
            orbits, args = 'low', args[1:]
        else:
            listed, args = int(args[1]), args[2:]
    if len(args) not in (3, 4) or args[0] not in ('tle', 'csv', 'json', 'xml'):
        raise SystemExit(__doc__)
    form, folder = args[0], args[-1]
    records, limit = (0, float(args[2]) * 1e6) if args[1] == '--megabytes' else (int(args[1]), 0)
    at = time.time()
    head = {'tle': '', 'csv': ','.join(make_sets.CSV_COLUMNS) + '\r\n', 'json': '[\n',
            'xml': '<?xml version="1.0" encoding="UTF-8"?>\n<ndm>\n'}[form]
    tail = {'tle': '', 'csv': '', 'json': '\n]\n', 'xml': '</ndm>\n'}[form]
    between = ',\n' if form == 'json' else ''
    with open(os.path.join(folder, 'keps.' + form), 'w') as out:
        out.write(head)
        size, n = len(head), 0
        while (records and n < records) or (limit and size < limit):
            n += 1
            text = (between if n > 1 else '') + record_text(form, n, at, orbits)
            out.write(text)
            size += len(text)
        out.write(tail)
    with open(os.path.join(folder, 'sat-id.dat'), 'w') as out:
        for k in range(listed):
            out.write('SAT%d %d 145.8\n' % (k, 1 + k * (n - 1) // max(listed - 1, 1)))


main()
