// OMM records: the columns' text read as numbers and dates, into the
// orbital state; and the choice of reader by an element file's content.
#include "model/omm.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/constants.h"

const char *const omm_column_name[omm_columns] = {
    "NORAD_CAT_ID",      "OBJECT_NAME",   "EPOCH",          "MEAN_MOTION",       "ECCENTRICITY",
    "INCLINATION",       "RA_OF_ASC_NODE", "ARG_OF_PERICENTER", "MEAN_ANOMALY",   "BSTAR",
    "MEAN_MOTION_DOT",   "MEAN_MOTION_DDOT", "EPHEMERIS_TYPE",
};

constexpr int number_size = 64;   // characters of a number's text, its end included
constexpr long long us_per_day = 86400000000LL;   // microseconds
constexpr int first_year = 1957, last_year = 2056;   // what two epoch year digits can say

static int is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The text of a value without the blanks around it: from *a up to *b.
static inline void bounds(const omm_value *v, const char **a, const char **b)
{
    *a = v->text;
    *b = v->text + v->length;
    while (*a < *b && (**a == ' ' || **a == '\t'))
        ++*a;
    while (*b > *a && ((*b)[-1] == ' ' || (*b)[-1] == '\t'))
        --*b;
}

// The same, terminated in `out`; 0 when it does not fit.
static int trimmed(const omm_value *v, char *out)
{
    const char *a, *b;
    bounds(v, &a, &b);
    if (b - a >= number_size)
        return 0;
    memcpy(out, a, (size_t)(b - a));
    out[b - a] = '\0';
    return 1;
}

// A decimal number as the published files write it (".0007395",
// "-.22483E-4", "0"): a sign, digits with at most one point, an exponent.
// No hexadecimal, no "nan" or "inf", nothing after it.  Looked at in place,
// for every record of a file, so that a record of a satellite not listed is
// judged without converting it.
static inline int decimal_text(const char *s, const char *end)
{
    if (end - s >= number_size)
        return 0;
    if (s < end && (*s == '+' || *s == '-'))
        s++;
    int digits = 0;
    while (s < end && is_digit(*s))
        s++, digits++;
    if (s < end && *s == '.')
        for (s++; s < end && is_digit(*s); s++)
            digits++;
    if (!digits)
        return 0;
    if (s < end && (*s == 'e' || *s == 'E')) {
        s++;
        if (s < end && (*s == '+' || *s == '-'))
            s++;
        if (s == end || !is_digit(*s))
            return 0;
        while (s < end && is_digit(*s))
            s++;
    }
    return s == end;
}

// Whether the value is a decimal number.
static inline int value_reads(const omm_value *v)
{
    if (v->kind == omm_number)
        return 1;
    if (v->kind != omm_text)
        return 0;
    const char *a, *b;
    bounds(v, &a, &b);
    return decimal_text(a, b);
}

// The value as a decimal number; 0 when it is none.
static int value_number(const omm_value *v, double *out)
{
    if (v->kind == omm_number) {
        *out = v->number;
        return 1;
    }
    char s[number_size];
    if (!value_reads(v) || !trimmed(v, s))
        return 0;
    *out = strtod(s, nullptr);
    return 1;
}

// The value as a whole number from 0 to 999999999; -1 when it is none.
static inline long value_integer(const omm_value *v)
{
    if (v->kind == omm_number)
        return v->number >= 0 && v->number <= omm_max_number && v->number == floor(v->number) ? (long)v->number
                                                                                                : -1;
    if (v->kind != omm_text)
        return -1;
    const char *a, *b;
    bounds(v, &a, &b);
    if (a == b || b - a > 9)
        return -1;
    long n = 0;
    for (; a < b; a++) {
        if (!is_digit(*a))
            return -1;
        n = n * 10 + (*a - '0');
    }
    return n;
}

// `width` digits of `s` from `at` as a number, or -1.
static inline int digits_at(const char *s, int at, int width)
{
    int n = 0;
    for (int k = at; k < at + width; k++) {
        if (!is_digit(s[k]))
            return -1;
        n = n * 10 + (s[k] - '0');
    }
    return n;
}

static int leap(int yr)
{
    return (yr % 4 == 0 && yr % 100 != 0) || yr % 400 == 0;
}

// An epoch "YYYY-MM-DDTHH:MM:SS" with up to six decimals of the second and
// an optional "Z", UTC: its year, and its day of the year (1.0 is January 1
// at 0h) made from whole microseconds with one division, as the two-line
// epoch's digits give it.  0 when it is none; with `epoch_day` nullptr, only
// whether it reads.
static int epoch_of(const omm_value *v, int *epoch_year, double *epoch_day)
{
    static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (v->kind != omm_text)
        return 0;
    const char *s, *end;
    bounds(v, &s, &end);
    if (end - s < 19 || end - s >= number_size)
        return 0;
    if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return 0;
    int yr = digits_at(s, 0, 4), mo = digits_at(s, 5, 2), d = digits_at(s, 8, 2);
    int h = digits_at(s, 11, 2), mi = digits_at(s, 14, 2), sec = digits_at(s, 17, 2);
    if (yr < first_year || yr > last_year || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 ||
        mi > 59 || sec < 0 || sec > 59)
        return 0;
    if (d > month_days[mo - 1] + (mo == 2 && leap(yr)))
        return 0;
    const char *c = s + 19;
    long long us = 0;
    if (c < end && *c == '.') {
        int places = 0;
        for (c++; c < end && is_digit(*c); c++, places++)
            if (places < 6)
                us = us * 10 + (*c - '0');
        if (places == 0 || places > 6)
            return 0;
        for (; places < 6; places++)
            us *= 10;
    }
    if (c < end && *c == 'Z')
        c++;
    if (c != end)
        return 0;
    if (!epoch_day)
        return 1;   // only whether it reads
    int yday = d;
    for (int k = 0; k < mo - 1; k++)
        yday += month_days[k] + (k == 1 && leap(yr));
    us += ((h * 60LL + mi) * 60 + sec) * 1000000LL;
    *epoch_year = yr;
    *epoch_day = (double)(yday * us_per_day + us) / (double)us_per_day;
    return 1;
}

int32_t omm_catalogue_number(const omm_record *r)
{
    long n = value_integer(&r->value[omm_norad_cat_id]);
    return n >= 1 ? (int32_t)n : -1;
}

// Checked for every record of a file, listed or not: in the columns' order,
// the decimal columns (which follow one another) in one loop.
int omm_fault(const omm_record *r)
{
    static_assert(omm_norad_cat_id == 0 && omm_object_name == 1 && omm_epoch == 2 && omm_mean_motion == 3 &&
                      omm_mean_motion_ddot + 1 == omm_ephemeris_type && omm_ephemeris_type + 1 == omm_columns,
                  "the columns in the order checked");
    if (omm_catalogue_number(r) <= 0)
        return omm_norad_cat_id;
    if (r->value[omm_object_name].kind == omm_absent)   // any text: the list gives the names
        return omm_object_name;
    int epoch_year;
    if (!epoch_of(&r->value[omm_epoch], &epoch_year, nullptr))
        return omm_epoch;
    for (int c = omm_mean_motion; c <= omm_mean_motion_ddot; c++)
        if (!value_reads(&r->value[c]))
            return c;
    if (value_integer(&r->value[omm_ephemeris_type]) < 0)
        return omm_ephemeris_type;
    return -1;
}

int omm_theory(const omm_record *r)
{
    return (int)value_integer(&r->value[omm_ephemeris_type]);
}

void omm_convert(const omm_record *r)
{
    int yr = 0;
    epoch_of(&r->value[omm_epoch], &yr, &kday);
    kyear = (int16_t)(yr % 100);
    value_number(&r->value[omm_mean_motion], &xno);
    value_number(&r->value[omm_eccentricity], &eo);
    value_number(&r->value[omm_inclination], &xincl);
    value_number(&r->value[omm_ra_of_asc_node], &xnodeo);
    value_number(&r->value[omm_arg_of_pericenter], &omegao);
    value_number(&r->value[omm_mean_anomaly], &xmo);
    value_number(&r->value[omm_bstar], &bstar);
    // The published MEAN_MOTION_DOT and MEAN_MOTION_DDOT are the two-line
    // fields' values, the halved and the sixth part of the derivatives.
    value_number(&r->value[omm_mean_motion_dot], &xndt2o);
    value_number(&r->value[omm_mean_motion_ddot], &xndt6o);
}

element_format omm_format(const char *data, size_t size)
{
    const char *p = data, *end = data + size;
    if (size >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;   // a UTF-8 byte order mark
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
        p++;
    if (p == end)
        return format_two_line;
    if (*p == '[' || *p == '{')
        return format_json;
    if (*p == '<')
        return format_xml;
    // A CSV file begins with a header line naming the columns.
    const char *eol = static_cast<const char *>(memchr(p, '\n', (size_t)(end - p)));
    size_t n = (size_t)((eol ? eol : end) - p);
    if (!memchr(p, ',', n))
        return format_two_line;
    for (const char *name : omm_column_name) {
        size_t len = strlen(name);
        for (const char *at = p; at + len <= p + n; at++)
            if (memcmp(at, name, len) == 0)
                return format_csv;
    }
    return format_two_line;
}
