/*
 * Turns text into fields for output: a name without trailing spaces, a quoted JSON string, or a
 * CSV field quoted only when needed. Text too long for the buffer is cut.
 */
#include "console/inputs/records.h"

#include <cstdio>
#include <cstring>

const char *plain_name(const char *name, char *out, int size)
{
    snprintf(out, (size_t)size, "%s", name);
    for (size_t n = strlen(out); n > 0 && out[n - 1] == ' '; n--)
        out[n - 1] = '\0';
    return out;
}

const char *json_string(const char *text, char *out, int size)
{
    int n = 0;
    out[n++] = '"';
    for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
        char escape[8];
        if (*c == '"' || *c == '\\')
            snprintf(escape, sizeof escape, "\\%c", *c);
        else if (*c < 0x20 || *c == 0x7f)
            snprintf(escape, sizeof escape, "\\u%04x", *c);
        else
            snprintf(escape, sizeof escape, "%c", *c);
        const int length = (int)strlen(escape);
        if (n + length + 2 > size)
            break;
        memcpy(out + n, escape, (size_t)length);
        n += length;
    }
    out[n++] = '"';
    out[n] = '\0';
    return out;
}

const char *csv_field(const char *text, char *out, int size)
{
    if (!strpbrk(text, ",\"\r\n")) {
        snprintf(out, (size_t)size, "%s", text);
        return out;
    }
    int n = 0;
    out[n++] = '"';
    // Four bytes cover the worst case: a doubled quote, the closing quote and the terminator.
    for (const char *c = text; *c && n + 4 <= size; c++) {
        if (*c == '"')
            out[n++] = '"';
        out[n++] = *c;
    }
    out[n++] = '"';
    out[n] = '\0';
    return out;
}
