"""Reads back the sky plot of a captured screen, for tests/term_sky.sh.

    sky_check.py SCREEN COLS ROWS [AZ EL]

SCREEN is the text of a terminal of COLS by ROWS (tmux capture-pane -p).
The plot is worked out here again from what the program promises: the
largest circle right of column 81 with the compass letters outside it, a
point at azimuth A and elevation E at (90 - E) / 90 of the radius from the
centre, A clockwise from north, the radius in columns twice that in rows.
Checks the letters, every key of a row above the horizon within one cell of
where its row's azimuth and elevation put it, the same key in column 81
with column 80 blank, no key of a row below it there (on a terminal of 40
rows or more, where the world map shows, that key in column 81 too), and
nothing past the right edge; with AZ and EL
(the rotator's position), one `#` within a cell of where they put it,
unless a key stands there.  Prints what
does not hold; the status is 1 when anything does not.
"""
import math
import sys

KEYS = '123456789ABC'
FIRST_ROW = 5   # the screen row of the page's first satellite
MAP_ROWS = 40   # the terminal's rows from which the world map shows, with every key in column 81


def main():
    path, cols, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    with open(path) as f:
        lines = f.read().split('\n')[:rows]
    faults = []
    for n, line in enumerate(lines, 1):
        if len(line) > cols:
            faults.append('row %d is %d wide' % (n, len(line)))
    lines = [line.ljust(cols) for line in lines] + [' ' * cols] * (rows - len(lines))

    def at(col, row):
        return lines[row - 1][col - 1]

    width = cols - 81
    ry = min((width - 7) // 4, (rows - 3) // 2)
    rx = 2 * ry
    cx = 82 + (width - 1) // 2
    cy = 1 + (rows - 1) // 2
    for letter, col, row in (('N', cx, cy - ry - 1), ('S', cx, cy + ry + 1),
                             ('E', cx + rx + 2, cy), ('W', cx - rx - 2, cy)):
        shown = at(col - 1, row) + at(col, row) + at(col + 1, row)
        if shown != ' %s ' % letter:
            faults.append('%s at column %d, row %d: %r' % (letter, col, row, shown))

    def spot(az, el):
        r = (90 - max(0.0, min(90.0, el))) / 90
        a = math.radians(az)
        return cx + round(r * rx * math.sin(a)), cy - round(r * ry * math.cos(a))

    up = {}
    for k in range(12):
        line = lines[FIRST_ROW - 1 + k]
        try:
            az, el = float(line[12:17]), float(line[18:23])
        except ValueError:
            continue   # no position on this row
        if line[18:23].strip() in ('0.0', '-0.0'):
            continue   # up or down: either may hold
        key = line[80]
        if line[79] != ' ':
            faults.append('row %d (%s): column 80 shows %r' % (FIRST_ROW + k, line[:11], line[79]))
        if el > 0:
            up[KEYS[k]] = spot(az, el)
            if key != KEYS[k]:
                faults.append('row %d (%s) is up, column 81 shows %r' % (FIRST_ROW + k, line[:11], key))
        elif key != (KEYS[k] if rows >= MAP_ROWS else ' '):
            faults.append('row %d (%s) is down, column 81 shows %r' % (FIRST_ROW + k, line[:11], key))
    for k, (col, row) in up.items():
        near = [at(c, r) for c in range(col - 1, col + 2) for r in range(row - 1, row + 2)
                if 82 <= c <= cols and 1 <= r <= rows]
        # An earlier row's key may cover it where both stand.
        covered = any(KEYS.index(j) < KEYS.index(k) and abs(c - col) <= 2 and abs(r - row) <= 2
                      for j, (c, r) in up.items())
        if k not in near and not covered:
            faults.append('key %s not within a cell of column %d, row %d' % (k, col, row))
    for row in range(1, rows + 1):
        for col in range(82, cols + 1):
            ch = at(col, row)
            if ch in KEYS and ch not in up:
                faults.append('key %s at column %d, row %d, of no row above the horizon' % (ch, col, row))
    if len(sys.argv) > 5:
        col, row = spot(float(sys.argv[4]), float(sys.argv[5]))
        marks = [(c, r) for r in range(1, rows + 1) for c in range(82, cols + 1) if at(c, r) == '#']
        keyed = any(at(c, r) in KEYS for c in range(col - 1, col + 2) for r in range(row - 1, row + 2))
        if len(marks) > 1 or (not keyed and not any(abs(c - col) <= 1 and abs(r - row) <= 1 for c, r in marks)):
            faults.append('rotator at column %d, row %d; # at %s' % (col, row, marks))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
