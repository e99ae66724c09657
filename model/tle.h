// The two-line element format's own rules, beyond the fields convert()
// decodes: the catalogue number of a first line, the checksum of a line and
// whether two lines make one set.
#pragma once

#include <cstdint>

// The catalogue number written in columns 3 to 7 of a first line: five
// digits, or the Alpha-5 form (a capital letter other than I and O for the
// first two digits, A = 10 to Z = 33, then four digits).  -1 for anything else.
int32_t line_number(const char *line);
// Non-zero when column 69 of an element line holds a digit that is not the
// line's checksum (its digits, and 1 for each minus sign, modulo 10).
int line_checksum_fails(const char *line);
// Non-zero when `second` is the second line of the set that `first` begins:
// it starts with "2 " and carries the same catalogue number in columns 3 to 7.
int lines_pair(const char *first, const char *second);
