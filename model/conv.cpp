// Two-line element reader: every field is cut out of the line by position and
// converted with the standard routines, as the format is fixed-column.
#include "model/conv.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/constants.h"

constexpr int line_size = 255;   // one line of the set
constexpr int line_read = 254;   // fgets limit: 253 characters kept, the rest skipped
constexpr int field_size = 40;

// Copies `length` characters of `line` from `offset` into `file` (fewer when
// the line ends first) and terminates the copy.
static const char *cut(const char *line, int offset, int length, char *file)
{
    size_t have = strlen(line);
    size_t n = (size_t)offset >= have ? 0 : have - offset;
    if (n > (size_t)length)
        n = length;
    memcpy(file, line + offset, n);
    file[n] = '\0';
    return file;
}

// A failed read leaves an empty line, so its fields all convert to 0.  A
// line too long for the buffer is read whole: its rest lies past every field.
static void read_line(char *line, FILE *keps)
{
    if (!fgets(line, line_read, keps)) {
        line[0] = '\0';
        return;
    }
    size_t n = strlen(line);
    if (n > 0 && line[n - 1] != '\n')
        for (int c = getc(keps); c != EOF && c != '\n'; c = getc(keps))
            ;
}

// The form of the second derivative and of B*: a sign column at `offset`,
// then five digits behind an assumed decimal point, then a signed one-digit
// power of ten.
static double assumed_point(const char *line, int offset)
{
    char file[field_size];
    file[0] = strlen(line) > (size_t)offset && line[offset] == '-' ? '-' : '+';
    file[1] = '.';
    cut(line, offset + 1, 5, file + 2);
    double mantissa = atof(file);
    return pow(10.0, (double)atol(cut(line, offset + 6, 2, file))) * mantissa;
}

void convert(FILE *keps)
{
    char line[line_size];
    char file[field_size];
    int32_t int_ecc;   // seven eccentricity digits: more than 16 bits

    read_line(line, keps);
    kyear = (int16_t)atol(cut(line, 18, 2, file));
    kday = atof(cut(line, 20, 12, file));
    xndt2o = atof(cut(line, 33, 10, file));

    xndt6o = assumed_point(line, 44);
    bstar = assumed_point(line, 53);

    read_line(line, keps);
    xincl = atof(cut(line, 8, 8, file));
    xnodeo = atof(cut(line, 17, 8, file));
    int_ecc = (int32_t)atol(cut(line, 26, 7, file));
    eo = int_ecc * 1e-7;
    omegao = atof(cut(line, 34, 8, file));
    xmo = atof(cut(line, 43, 8, file));
    xno = atof(cut(line, 52, 11, file));
}
