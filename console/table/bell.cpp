/*
 * Turns a rise reported by row_note into a ring, if switched on.
 */
#include "console/table/bell.h"

#include "console/terminal/conio.h"
#include "console/table/rows.h"

int bell_on;

int take_bell(const char *)
{
    bell_on = 1;
    return 1;
}

void bell_forget(void)
{
    rows_forget();
}

int bell_note(int k, int i, int up)
{
    // row_note stands first, so rows are noted even with the bell off.
    if (!row_note(k, i, up) || !bell_on)
        return 0;
    console_bell();
    return 1;
}

void bell_reset(void)
{
    bell_on = 0;
}
