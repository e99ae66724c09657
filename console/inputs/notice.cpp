/*
 * Keeps one line of text per slot and a counter raised with each change.
 */
#include "console/inputs/notice.h"

#include <cstdio>
#include <cstring>

static char lines[notice_slots][notice_size];
static unsigned version;

void notice_set(int slot, const char *text)
{
    // Compares only the bytes that would be kept, so a text differing past the cut is no change.
    if (slot < 0 || slot >= notice_slots || strncmp(lines[slot], text, notice_size - 1) == 0)
        return;
    snprintf(lines[slot], notice_size, "%s", text);
    version++;
}

const char *notice_shown(void)
{
    for (const auto &line : lines)
        if (line[0])
            return line;
    return "";
}

unsigned notice_version(void)
{
    return version;
}

void notice_reset(void)
{
    memset(lines, 0, sizeof lines);
    version = 0;
}
