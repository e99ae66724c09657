// A terminal backend without a terminal: key presses come from a script, the
// cursor shape and the paints are only counted.
#include "term_script.h"

#include <cstdio>

#include "console/terminal/backend.h"

static const int *script;
static int script_length, script_next;
static long polls, first_poll, paints, waits, waited_ms, bells;
static int cursor = 2;
static int trace;
static int size_cols = 80, size_rows = 25;
static int unicode;

void script_trace(int on)
{
    trace = on;
}

void script_keys(const int *codes, int n, long after_polls)
{
    script = codes;
    script_length = n;
    script_next = 0;
    polls = 0;
    first_poll = after_polls;
    waits = waited_ms = 0;
}

long script_waits(void)
{
    return waits;
}

long script_waited_ms(void)
{
    return waited_ms;
}

long script_polls(void)
{
    return polls;
}

int script_cursor(void)
{
    return cursor;
}

const char *term_find(void)
{
    return nullptr;
}

FILE *term_asking(void)
{
    return stdout;
}

int term_open(void)
{
    cursor = 2;
    return 0;
}

void term_close(void)
{
    if (trace)
        fprintf(stderr, "[closed]");
}

void term_cursor(int shape)
{
    cursor = shape;
    if (trace)
        fprintf(stderr, "[cursor %d]", shape);
}

void term_paint(const cell[grid_rows][grid_cols])
{
    paints++;
}

void term_bell(void)
{
    bells++;
}

long script_bells(void)
{
    return bells;
}

// One code per poll once `first_poll` polls have found none.  A timed wait
// returns at once and finds nothing: only its length is counted.
int term_key(int wait_ms, int codes[term_codes])
{
    if (wait_ms > 0) {
        waits++;
        waited_ms += wait_ms;
        return 0;
    }
    if (wait_ms == 0 && ++polls <= first_poll)
        return 0;
    if (script_next >= script_length) {
        if (wait_ms == 0)
            return 0;
        codes[0] = 27;   // a wait with the script used up ends the program
        return 1;
    }
    codes[0] = script[script_next++];
    return 1;
}

void script_size(int cols, int rows)
{
    size_cols = cols;
    size_rows = rows;
}

void term_size(int *cols, int *rows)
{
    *cols = size_cols;
    *rows = size_rows;
}

int term_signal(void)
{
    return 0;
}

void script_unicode(int on)
{
    unicode = on;
}

int term_unicode(void)
{
    return unicode;
}

// No poll here: the watched descriptors are the tests' own business.
void term_watch(int (*)(struct pollfd *, int), void (*)(const struct pollfd *, int))
{
}

void script_reset(void)
{
    script = nullptr;
    script_length = script_next = 0;
    polls = first_poll = paints = waits = waited_ms = bells = 0;
    cursor = 2;
    trace = 0;
    size_cols = 80;
    size_rows = 25;
    unicode = 0;
}
