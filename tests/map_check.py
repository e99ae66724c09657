"""Reads back the world map of a captured screen, for tests/term_map.sh.

    map_check.py SCREEN COLS ROWS LAT LON UTF8

SCREEN is the text of a terminal of COLS by ROWS (tmux capture-pane -p),
LAT and LON the station's (degrees north and east), UTF8 1 when the program
ran under a UTF-8 locale.  The map is worked out here again from what the
README promises: from row 27, over columns 1 to 80 beside the sky plot (120
columns or more) or else the terminal's width up to 119, a quarter as many
rows as columns, or the rows left; longitude -180 to 180 across, latitude 90
to -90 down, each cell the span its point falls in.  Checks the station's
+, each row's key within a cell of the subsatellite point its row shows
(unless an earlier row's key covers it), every row's key in column 81 when
the terminal is wider than 80, the land drawn (Braille under UTF-8, '#' and
nothing but ASCII otherwise), nothing below the map or right of it beside
the table.  Prints what does not hold; the status is 1 when anything does
not.
"""
import math
import re
import sys

KEYS = '123456789ABC'
FIRST_ROW = 5
TOP = 27
POINT = re.compile(r'(\d+)([NS]),\s*(\d+\.\d)([EW])')


def main():
    path, cols, rows = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    lat, lon, utf8 = float(sys.argv[4]), float(sys.argv[5]), sys.argv[6] == '1'
    with open(path, encoding='utf-8') as f:
        lines = f.read().split('\n')[:rows]
    lines = [line.ljust(cols) for line in lines] + [' ' * cols] * (rows - len(lines))
    faults = []
    width = 80 if cols >= 120 else min(cols, 119)
    height = min(rows - TOP + 1, (width + 2) // 4)

    def at(col, row):
        return lines[row - 1][col - 1]

    def spot(la, lo):
        lo = lo - 360 * math.floor((lo + 180) / 360)
        la = max(-90.0, min(90.0, la))
        x = min(2 * width - 1, math.floor((lo + 180) / 360 * 2 * width))
        y = min(4 * height - 1, math.floor((90 - la) / 180 * 4 * height))
        return 1 + x // 2, TOP + y // 4

    col, row = spot(lat, lon)
    if at(col, row) != '+' and at(col, row) not in KEYS:
        faults.append('station at column %d, row %d: %r' % (col, row, at(col, row)))
    keys = {}
    for k in range(12):
        line = lines[FIRST_ROW - 1 + k]
        m = POINT.search(line[23:40])
        if not m:
            continue
        la = float(m.group(1)) * (1 if m.group(2) == 'N' else -1)
        lo = float(m.group(3)) * (1 if m.group(4) == 'E' else -1)
        keys[KEYS[k]] = (la, lo)
        if cols > 80 and line[80] != KEYS[k]:
            faults.append('row %d: column 81 shows %r, not its key' % (FIRST_ROW + k, line[80]))
    for key, (la, lo) in keys.items():
        # The row shows whole degrees of latitude: within half a degree of it.
        near = set()
        for dla in (-0.5, 0, 0.5):
            c, r = spot(la + dla, lo)
            near |= {(c + dc, r + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1)}
        found = any(1 <= c <= width and TOP <= r < TOP + height and at(c, r) == key for c, r in near)
        covered = any(KEYS.index(j) < KEYS.index(key) and abs(spot(*keys[j])[0] - spot(la, lo)[0]) <= 2 and
                      abs(spot(*keys[j])[1] - spot(la, lo)[1]) <= 2 for j in keys)
        if not found and not covered:
            faults.append('key %s not within a cell of %s (%.0f, %.1f)' % (key, spot(la, lo), la, lo))
    area = [lines[r - 1][:width] for r in range(TOP, TOP + height)]
    braille = sum(1 for line in area for ch in line if 0x2801 <= ord(ch) <= 0x28FF)
    hashes = sum(line.count('#') for line in area)
    if utf8 and braille < width * height // 8:
        faults.append('%d cells of Braille land' % braille)
    if not utf8:
        if hashes < width * height // 8:
            faults.append('%d cells of # land' % hashes)
        if any(ord(ch) > 126 for line in lines for ch in line):
            faults.append('a character past ASCII under the C locale')
    for r in range(TOP + height, rows + 1):
        if lines[r - 1][:81].strip():
            faults.append('row %d below the map: %r' % (r, lines[r - 1][:81].rstrip()))
    if width == 80 and cols > 80:
        for r in range(TOP, rows + 1):
            if lines[r - 1][80] != ' ':
                faults.append('row %d, column 81 beside the map: %r' % (r, lines[r - 1][80]))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
