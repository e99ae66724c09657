#!/usr/bin/python3
"""A whole catalogue of made sets, for measuring how the program reads a
large element file: RECORDS geostationary sets made for now (numbers 1 to
RECORDS, spread round the equator), or as many as reach MEGABYTES, in the
form asked for, written to DIR/keps.FORMAT, with DIR/sat-id.dat listing 250
of them spread through the file.
    usage: tools/make-catalogue.py FORMAT (RECORDS | --megabytes MB) DIR
    FORMAT: tle, csv, json or xml
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
import make_sets  # noqa: E402

LISTED = 250   # the list's size, max_birds


def record_text(form, number, at):
    lines = make_sets.geo(number % 100000, number % 360, at)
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
            text = (between if n > 1 else '') + record_text(form, n, at)
            out.write(text)
            size += len(text)
        out.write(tail)
    with open(os.path.join(folder, 'sat-id.dat'), 'w') as out:
        for k in range(LISTED):
            out.write('SAT%d %d 145.8\n' % (k, 1 + k * (n - 1) // (LISTED - 1)))


main()
