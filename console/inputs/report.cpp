#include "console/inputs/report.h"

#include <cstdarg>
#include <cstring>

static FILE *sink;
static char loading[report_width + 1];
static char kept[report_kept][report_width + 1];
static int lines;
static int after_line;   // the last thing printed was a line that stays
static int line_open;    // something printed since the last line end
static int hushed;       // report_hush's depth: while above 0 nothing is said
static int plain;        // the stream is a file or a pipe (report_plain)

// Bytes that follow the first byte of a UTF-8 character of each length.
static int continuation_bytes(unsigned char c)
{
    static const struct {
        unsigned char low;
        int follow;
    } leads[] = {{0xf0, 3}, {0xe0, 2}, {0xc0, 1}};
    for (const auto &l : leads)
        if (c >= l.low && c <= 0xf7)
            return l.follow;
    return 0;
}

const char *printable(const char *text, char *out, int size)
{
    int n = 0;
    for (const char *s = text; *s && n < size - 1; s++) {
        unsigned char c = (unsigned char)*s;
        out[n++] = c >= ' ' && c <= '~' ? (char)c : '?';
        // A character of several bytes takes one '?'; a byte that cannot
        // continue it starts a character of its own.
        for (int k = continuation_bytes(c); k > 0 && ((unsigned char)s[1] & 0xc0) == 0x80; k--)
            s++;
    }
    out[n] = '\0';
    return out;
}

void report_start(FILE *out)
{
    sink = out;
    loading[0] = '\0';
    lines = 0;
    after_line = 0;
    line_open = 0;
    hushed = 0;
}

// Prints a message, shown safe, and keeps it: a loading line (`stays` 0)
// or a line that stays.
static void say(int stays, const char *format, va_list args)
{
    if (hushed > 0)
        return;
    char raw[2 * report_width];
    char text[report_width];   // behind the blank that starts the line
    vsnprintf(raw, sizeof raw, format, args);
    printable(raw, text, sizeof text);
    if (stays) {
        if (sink)
            fprintf(sink, plain ? " %s\n" : " \n %s", text);
        if (lines < report_kept)
            snprintf(kept[lines], sizeof kept[lines], " %s", text);
        lines++;
    } else {
        // A loading line goes back to the start of its line: after a line
        // that stays, it takes a line of its own rather than writing over it.
        if (sink && !plain)
            fprintf(sink, "%s \r %s", after_line ? "\n" : "", text);
        snprintf(loading, sizeof loading, " %s", text);
    }
    after_line = stays;
    line_open = !plain;
}

void report_plain(int is_plain)
{
    plain = is_plain;
}

void report_hush(int more)
{
    hushed += more;
}

void report_progress(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    say(0, format, args);
    va_end(args);
}

void report_line(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    say(1, format, args);
    va_end(args);
}

void report_stop(void)
{
    sink = nullptr;
}

void report_end_line(void)
{
    if (sink && line_open)
        fputc('\n', sink);
    if (sink)
        fflush(sink);
    line_open = 0;
    after_line = 0;
}

const char *report_loading(void)
{
    return loading;
}

int report_count(void)
{
    return lines;
}

const char *report_row(int n)
{
    return n >= 0 && n < lines && n < report_kept ? kept[n] : "";
}

void report_reset(void)
{
    sink = nullptr;
    memset(loading, 0, sizeof loading);
    memset(kept, 0, sizeof kept);
    lines = 0;
    after_line = 0;
    line_open = 0;
    hushed = 0;
    plain = 0;
}
