// OMM records: the columns' text read as numbers and dates, into the
// orbital state; and the choice of reader by an element file's content.
#include "model/omm.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

// The value as a whole number from 0 to 999999999, leading zeros allowed
// ("0000025544", as some files pad the catalogue number); -1 when it is none.
static inline long value_integer(const omm_value *v)
{
    if (v->kind == omm_number)
        return v->number >= 0 && v->number <= omm_max_number && v->number == floor(v->number) ? (long)v->number
                                                                                                : -1;
    if (v->kind != omm_text)
        return -1;
    const char *a, *b;
    bounds(v, &a, &b);
    while (b - a > 1 && *a == '0')
        a++;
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

static int year_days(int yr)
{
    return 365 + leap(yr);
}

// What can be wrong with an epoch, and what the messages say of it.
enum epoch_flaw { epoch_reads, epoch_form, epoch_date, epoch_decimals, epoch_zone, epoch_leap_second };
static const char *const epoch_says[] = {
    nullptr,
    "is not written YYYY-MM-DDTHH:MM:SS",
    "is not a date of 1957 to 2056",
    "has over six decimals of the second",
    "has a zone other than Z or +/-HH:MM",
    "has second 60 outside 23:59 UTC",
};

constexpr long long us_per_minute = 60000000LL;
constexpr int minutes_per_day = 1440;

// The offset from UTC after the time, in minutes: none, "Z", or "+HH:MM" or
// "-HH:MM" as RFC 3339 writes it ("-00:00" is UTC too).  0 when what
// follows the time is none of these.
static int zone_of(const char *c, const char *end, int *minutes)
{
    *minutes = 0;
    if (c == end)
        return 1;
    if (*c == 'Z')
        return c + 1 == end;
    if ((*c != '+' && *c != '-') || end - c != 6 || c[3] != ':')
        return 0;
    int h = digits_at(c, 1, 2), m = digits_at(c, 4, 2);
    if (h < 0 || h > 23 || m < 0 || m > 59)
        return 0;
    *minutes = (*c == '-' ? -1 : 1) * (h * 60 + m);
    return 1;
}

// An epoch "YYYY-MM-DDTHH:MM:SS" with up to six decimals of the second and
// an optional zone (see zone_of): its UTC year, and its day of the year
// (1.0 is January 1 at 0h) made from whole microseconds with one division,
// as the two-line epoch's digits give it.  With `epoch_day` nullptr, only
// whether it reads.
//
// A leap second (23:59:60.x UTC, at the end of a day) is taken as the last
// microsecond of its minute, 23:59:59.999999: the program's clock, as the
// system's, counts 86400 seconds a day and has no name for the leap
// second's instants, so that a set is put within a second of where it
// belongs, the same second any propagation across a leap second is off by;
// and its day stays the day the record names.
static epoch_flaw epoch_of(const omm_value *v, int *epoch_year, double *epoch_day)
{
    static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (v->kind != omm_text)
        return epoch_form;
    const char *s, *end;
    bounds(v, &s, &end);
    if (end - s < 19 || end - s >= number_size)
        return epoch_form;
    if (s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':')
        return epoch_form;
    int yr = digits_at(s, 0, 4), mo = digits_at(s, 5, 2), d = digits_at(s, 8, 2);
    int h = digits_at(s, 11, 2), mi = digits_at(s, 14, 2), sec = digits_at(s, 17, 2);
    if (yr < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0)
        return epoch_form;
    const char *c = s + 19;
    long long us = 0;
    if (c < end && *c == '.') {
        int places = 0;
        for (c++; c < end && is_digit(*c); c++, places++)
            if (places < 6)
                us = us * 10 + (*c - '0');
        if (places == 0)
            return epoch_form;
        if (places > 6)
            return epoch_decimals;
        for (; places < 6; places++)
            us *= 10;
    }
    int offset;   // minutes east of Greenwich
    if (!zone_of(c, end, &offset))
        return epoch_zone;
    if (mo < 1 || mo > 12 || d < 1 || d > month_days[mo - 1] + (mo == 2 && leap(yr)) || h > 23 || mi > 59 || sec > 60)
        return epoch_date;
    if (sec == 60) {
        const int utc_minute = ((h * 60 + mi - offset) % minutes_per_day + minutes_per_day) % minutes_per_day;
        if (utc_minute != minutes_per_day - 1)
            return epoch_leap_second;
        sec = 59;
        us = 999999;
    }
    int yday = d;
    for (int k = 0; k < mo - 1; k++)
        yday += month_days[k] + (k == 1 && leap(yr));
    // In UTC: the offset taken off, which may move the time into the year
    // before or after.
    long long at = yday * us_per_day + ((h * 60LL + mi) * 60 + sec) * 1000000LL + us - offset * us_per_minute;
    if (at < us_per_day) {
        yr--;
        at += year_days(yr) * us_per_day;
    } else if (at >= (year_days(yr) + 1) * us_per_day) {
        at -= year_days(yr) * us_per_day;
        yr++;
    }
    if (yr < first_year || yr > last_year)
        return epoch_date;
    if (epoch_day) {
        *epoch_year = yr;
        *epoch_day = (double)at / (double)us_per_day;
    }
    return epoch_reads;
}

int32_t omm_catalogue_number(const omm_record *r)
{
    long n = value_integer(&r->value[omm_norad_cat_id]);
    return n >= 1 ? (int32_t)n : -1;
}

// What is wrong with a value that is not there or not to be trusted, for
// any column; nullptr when it is there.
static const char *missing(const omm_value *v)
{
    return v->kind == omm_absent ? "is missing" : v->kind == omm_pieces ? "is cut by a comment or a tag" : nullptr;
}

// Checked for every record of a file, listed or not: in the columns' order,
// the decimal columns (which follow one another) in one loop.
int omm_fault(const omm_record *r, const char **why)
{
    static_assert(omm_norad_cat_id == 0 && omm_object_name == 1 && omm_epoch == 2 && omm_mean_motion == 3 &&
                      omm_mean_motion_ddot + 1 == omm_ephemeris_type && omm_ephemeris_type + 1 == omm_columns,
                  "the columns in the order checked");
    static const char not_number[] = "is not a number";
    for (int c = 0; c < omm_columns; c++) {
        const omm_value *v = &r->value[c];
        if ((*why = missing(v)) != nullptr)
            return c;
        *why = not_number;
        if (c == omm_norad_cat_id && omm_catalogue_number(r) <= 0)
            return c;
        // The object name: any text, the list gives the names.
        if (c == omm_epoch) {
            int epoch_year;
            epoch_flaw flaw = epoch_of(v, &epoch_year, nullptr);
            if (flaw != epoch_reads) {
                *why = epoch_says[flaw];
                return c;
            }
        }
        if (c >= omm_mean_motion && c <= omm_mean_motion_ddot && !value_reads(v))
            return c;
        if (c == omm_ephemeris_type && value_integer(v) < 0)
            return c;
    }
    *why = nullptr;
    return -1;
}

int omm_wanted(const omm_handler *to, const omm_record *r)
{
    return !to->wants || to->wants(omm_catalogue_number(r));
}

int omm_theory(const omm_record *r)
{
    return (int)value_integer(&r->value[omm_ephemeris_type]);
}

void omm_convert(const omm_record *r)
{
    int yr = 0;
    (void)epoch_of(&r->value[omm_epoch], &yr, &kday);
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

static int blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

static const char *after_blanks(const char *p, const char *end)
{
    while (p < end && blank(*p))
        p++;
    return p;
}

// Past the end of the first `mark` from p on, or nullptr.
static const char *past(const char *p, const char *end, const char *mark)
{
    size_t n = strlen(mark);
    for (; p + n <= end; p++)
        if (memcmp(p, mark, n) == 0)
            return p + n;
    return nullptr;
}

// Whether the XML root element (after the declaration, comments, processing
// instructions and a document type) is <ndm> or <omm>.
static int ndm_root(const char *p, const char *end)
{
    for (;;) {
        p = after_blanks(p, end);
        if (end - p < 2 || *p != '<')
            return 0;
        if (p[1] == '?')
            p = past(p, end, "?>");
        else if (end - p >= 4 && memcmp(p, "<!--", 4) == 0)
            p = past(p, end, "-->");
        else if (p[1] == '!') {   // a document type, with or without declarations of its own
            const char *close = past(p, end, ">"), *open = past(p, end, "[");
            if (open && close && open < close) {
                p = past(open, end, "]");
                p = p ? past(p, end, ">") : nullptr;
            } else {
                p = close;
            }
        } else
            break;
        if (!p)
            return 0;
    }
    p++;
    for (const char *root : {"ndm", "omm"})
        if (end - p > 3 && memcmp(p, root, 3) == 0 && (blank(p[3]) || p[3] == '>' || p[3] == '/'))
            return 1;
    return 0;
}

// Whether the line from p to eol is a CSV header naming one of the
// columns: a field that is the column's name, quoted or not.
static int names_a_column(const char *p, const char *eol)
{
    if (!memchr(p, ',', (size_t)(eol - p)))
        return 0;
    for (const char *a = p; a <= eol;) {
        const char *b = static_cast<const char *>(memchr(a, ',', (size_t)(eol - a)));
        if (!b)
            b = eol;
        const char *from = a, *to = b;
        if (to - from >= 2 && *from == '"' && to[-1] == '"')
            from++, to--;
        for (const char *name : omm_column_name)
            if ((size_t)(to - from) == strlen(name) && memcmp(from, name, (size_t)(to - from)) == 0)
                return 1;
        a = b + 1;
    }
    return 0;
}

element_format omm_format(const char *data, size_t size, element_format *near)
{
    const char *p = data, *end = data + size;
    *near = format_two_line;
    if (size >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;   // a UTF-8 byte order mark
    p = after_blanks(p, end);
    if (p == end)
        return format_two_line;
    if (*p == '[' || *p == '{') {
        // An array of objects (or none), or one object with its keys.
        const char *next = after_blanks(p + 1, end);
        if (next < end && (*p == '[' ? *next == '{' || *next == ']' : *next == '"' || *next == '}'))
            return format_json;
        *near = format_json;
        return format_two_line;
    }
    if (*p == '<') {
        if (ndm_root(p, end))
            return format_xml;
        *near = format_xml;
        return format_two_line;
    }
    const char *eol = p;
    while (eol < end && *eol != '\n' && *eol != '\r')
        eol++;
    if (names_a_column(p, eol))
        return format_csv;
    if (memchr(p, ',', (size_t)(eol - p)))
        *near = format_csv;
    return format_two_line;
}

void element_line_ends(char *data, size_t size)
{
    char *p = data, *end = data + size;
    while (p < end && *p != '\r' && *p != '\n')
        p++;
    if (p == end || *p == '\n' || (p + 1 < end && p[1] == '\n'))
        return;
    for (; p < end; p++)
        if (*p == '\r' && (p + 1 == end || p[1] != '\n'))
            *p = '\n';
}
