#include "console/table/bell.h"

#include "console/terminal/conio.h"
#include "console/table/screen.h"

int bell_on;

// What each page row showed at its last computation.
static int row_of[page_rows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
static signed char row_up[page_rows];

int take_bell(const char *)
{
    bell_on = 1;
    return 1;
}

void bell_forget(void)
{
    for (int &i : row_of)
        i = -1;
}

int bell_note(int k, int i, int up)
{
    if (k < 0 || k >= page_rows)
        return 0;
    int rose = row_of[k] == i && !row_up[k] && up;
    row_of[k] = i;
    row_up[k] = (signed char)(up != 0);
    if (!rose || !bell_on)
        return 0;
    console_bell();
    return 1;
}

void bell_reset(void)
{
    bell_on = 0;
    bell_forget();
    for (signed char &up : row_up)
        up = 0;
}
