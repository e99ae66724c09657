// OMM in CSV as CelesTrak serves it: a header line naming the columns, in
// any order, then one record a line; fields quoted as RFC 4180 has it
// (names hold commas and quotes); CR LF or LF (a lone CR is made LF
// before: element_line_ends).  Small enough for a reader
// of our own, which finds the fields in place without copying them.
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/omm.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

constexpr int fault_size = 96;

// What one field is: its place in the text, and whether the text goes on
// after it on the same line.
struct csv_field {
    const char *text;
    int length;
};

enum field_end { more_fields, line_ends, unclosed_quote, after_quote };

// The bytes that end an unquoted field (a comma, a line end, the NUL after
// the text), looked up in one step each: the reader's hot loop.
struct byte_set {
    bool has[256];
};
static constexpr byte_set field_ends(void)
{
    byte_set b{};
    b.has[(unsigned char)','] = b.has[(unsigned char)'\n'] = b.has[0] = true;
    return b;
}
static constexpr byte_set ends_field = field_ends();

// The first byte from s on that ends an unquoted field (see ends_field).
// Sixteen bytes are compared at once while sixteen are left before the
// end (fields are mostly shorter: one step each); the rest one byte at a
// time, which the NUL after the text stops.
static inline const char *field_end_at(const char *s, const char *end)
{
#ifdef __SSE2__
    const __m128i comma = _mm_set1_epi8(','), eol = _mm_set1_epi8('\n'), nul = _mm_setzero_si128();
    while (end - s >= 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(w, comma), _mm_cmpeq_epi8(w, eol)),
                                         _mm_cmpeq_epi8(w, nul));
        const int marks = _mm_movemask_epi8(hit);
        if (marks)
            return s + __builtin_ctz((unsigned)marks);
        s += 16;
    }
#else
    (void)end;
#endif
    while (!ends_field.has[(unsigned char)*s])
        s++;
    return s;
}

// The first comma from s on before `stop` (the line end), or `stop`.
// Sixteen bytes at once while sixteen are left before the end of the text
// (bytes past `stop` are masked off); the rest one byte at a time.
static inline const char *comma_at(const char *s, const char *stop, const char *end)
{
#ifdef __SSE2__
    const __m128i comma = _mm_set1_epi8(',');
    while (s < stop && end - s >= 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        unsigned marks = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(w, comma));
        if (stop - s < 16)
            marks &= (1u << (stop - s)) - 1;
        if (marks)
            return s + __builtin_ctz(marks);
        s += 16;
    }
#else
    (void)end;
#endif
    while (s < stop && *s != ',')
        s++;
    return s < stop ? s : stop;
}

// Reads the field at *p (which may be at the end of the text) and moves *p
// past it and past the comma or line end after it.  Counts the line ends
// crossed in *line.
static inline field_end read_field(const char **p, const char *end, csv_field *f, int *line)
{
    const char *s = *p;
    if (s < end && *s == '"') {
        const char *start = ++s;
        for (;;) {
            const char *q = static_cast<const char *>(memchr(s, '"', (size_t)(end - s)));
            if (!q) {
                *p = end;
                return unclosed_quote;
            }
            for (const char *c = s; c < q; c++)
                *line += *c == '\n';
            if (q + 1 < end && q[1] == '"') {   // a doubled quote stands for one
                s = q + 2;
                continue;
            }
            f->text = start;
            f->length = (int)(q - start);
            s = q + 1;
            break;
        }
        if (s < end && *s == '\r')
            s++;
        if (s == end) {
            *p = s;
            return line_ends;
        }
        if (*s == ',' || *s == '\n') {
            *p = s + 1;
            if (*s == '\n')
                ++*line;
            return *s == ',' ? more_fields : line_ends;
        }
        // Skip the rest of the line: the record is not to be trusted.
        while (s < end && *s != '\n')
            s++;
        *p = s < end ? s + 1 : s;
        if (s < end)
            ++*line;
        return after_quote;
    }
    // The common case, a field without quotes: up to the next comma or line end.
    // The text ends in a NUL byte (see omm.h): no count of the end needed
    // for every byte; a NUL inside the text is taken as any other byte.
    const char *start = s;
    char c;
    for (;;) {
        s = field_end_at(s, end);
        c = *s;
        if (c != '\0' || s >= end)
            break;
        s++;
    }
    f->text = start;
    f->length = (int)(s - start);
    if (s < end && c == ',') {
        *p = s + 1;
        return more_fields;
    }
    if (f->length > 0 && s[-1] == '\r')
        f->length--;
    if (s == end) {
        *p = s;
        return line_ends;
    }
    *p = s + 1;
    ++*line;
    return line_ends;
}

// The text between *p and the next line end is empty (or only a CR).
static int blank_line(const char *p, const char *end)
{
    return p < end && (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] == '\n')));
}

static void skip_line(const char **p, const char *end, int *line)
{
    const char *q = static_cast<const char *>(memchr(*p, '\n', (size_t)(end - *p)));
    *p = q ? q + 1 : end;
    ++*line;
}

static void say(const omm_handler *to, const char *format, int a, int b = 0, int c = 0)
{
    char what[fault_size];
    snprintf(what, sizeof what, format, a, b, c);
    to->fault(what);
}

int omm_read_csv(const char *data, size_t size, const omm_handler *to)
{
    const char *p = data, *end = data + size;
    int line = 1;
    if (size >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0)
        p += 3;   // a UTF-8 byte order mark
    while (blank_line(p, end))
        skip_line(&p, end, &line);

    // The header: which column of ours each field is (-1: not used), for
    // every field of it, however many (a column used may come late).
    std::vector<signed char> header_map;
    int header_fields = 0;
    int seen[omm_columns] = {};
    csv_field f;
    field_end e = more_fields;
    const int header_line = line;
    while (e == more_fields) {
        e = read_field(&p, end, &f, &line);
        if (e == unclosed_quote || e == after_quote) {
            say(to, e == unclosed_quote ? "line %d: a quote is not closed" : "line %d: text after a closing quote",
                header_line);
            return 0;
        }
        int column = -1;
        for (int c = 0; c < omm_columns && column < 0; c++)
            if ((int)strlen(omm_column_name[c]) == f.length && memcmp(omm_column_name[c], f.text, f.length) == 0)
                column = c;
        header_map.push_back((signed char)column);
        if (column >= 0)
            seen[column] = 1;
        header_fields++;
    }
    const signed char *column_of = header_map.data();
    for (int c = 0; c < omm_columns; c++)
        if (!seen[c]) {
            char what[fault_size];
            snprintf(what, sizeof what, "the header has no column %s", omm_column_name[c]);
            to->fault(what);
            return 0;
        }

    int records = 0;
    omm_record r;
    while (p < end) {
        if (blank_line(p, end)) {
            skip_line(&p, end, &line);
            continue;
        }
        const int record_line = line;
        for (auto &v : r.value)
            v.kind = omm_absent;
        int fields = 0;
        // A line without quotes, as nearly every record is (only names
        // with a comma or a quote are quoted): its fields are what lies
        // between its commas, the CR of a CR LF end left out.
        const char *eol = static_cast<const char *>(memchr(p, '\n', (size_t)(end - p)));
        const char *stop = eol ? eol : end;
        if (!memchr(p, '"', (size_t)(stop - p))) {
            const char *start = p;
            for (;;) {
                const char *q = comma_at(start, stop, end);
                int length = (int)(q - start);
                if (q == stop && length > 0 && q[-1] == '\r')
                    length--;
                if (fields < header_fields && column_of[fields] >= 0) {
                    omm_value &v = r.value[column_of[fields]];
                    v.text = start;
                    v.length = length;
                    v.kind = omm_text;
                }
                fields++;
                if (q == stop)
                    break;
                start = q + 1;
            }
            p = eol ? eol + 1 : end;
            line += eol != nullptr;
            if (fields != header_fields) {
                say(to, "line %d: %d fields where the header has %d", record_line, fields, header_fields);
                continue;
            }
            to->record(&r);
            records++;
            continue;
        }
        e = more_fields;
        while (e == more_fields) {
            e = read_field(&p, end, &f, &line);
            if (fields < header_fields && column_of[fields] >= 0 && e != unclosed_quote) {
                omm_value &v = r.value[column_of[fields]];
                v.text = f.text;
                v.length = f.length;
                v.kind = omm_text;
            }
            fields++;
        }
        if (e == unclosed_quote) {
            say(to, "line %d: a quote is not closed", record_line);
            break;
        }
        if (e == after_quote) {
            say(to, "line %d: text after a closing quote", record_line);
            continue;
        }
        if (fields != header_fields) {
            say(to, "line %d: %d fields where the header has %d", record_line, fields, header_fields);
            continue;
        }
        to->record(&r);
        records++;
    }
    return records;
}
