/*
 * Keeps two records written by the same call: a slot per page row, overwritten at each
 * computation, and an up flag per catalogue entry, which outlasts scrolling but is stored only
 * once rows_fit has made room.
 */
#include "console/table/rows.h"

#include <vector>

#include "model/constants.h"

static row_state rows[page_rows] = {{-1, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0},
                                    {-1, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0},
                                    {-1, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0, 0}};
static std::vector<signed char> entry_up;   // by catalogue entry: up at its last computation

int row_note(int k, int i, int up)
{
    if (k < 0 || k >= page_rows)
        return 0;
    if (i >= 0 && i < (int)entry_up.size())
        entry_up[i] = (signed char)(up != 0);
    row_state &r = rows[k];
    // Must come before the slot is overwritten: if it holds entry 5 as down, 5 now up gives 1, but
    // 6 scrolled onto the row gives 0.
    const int rose = r.of == i && !r.up && up;
    r = {i, (signed char)(up != 0), az, el, (signed char)(orbit_error == 0), satlat, satlon};
    return rose;
}

int was_up(int i)
{
    return i >= 0 && i < (int)entry_up.size() && entry_up[i];
}

const row_state &row_last(int k)
{
    return rows[k];
}

void rows_forget(void)
{
    // The index alone is enough to stop the next row_note from reporting a rise; entry_up keeps
    // its flags.
    for (row_state &r : rows)
        r.of = -1;
}

void rows_fit(int room)
{
    // Clears old flags too, since after a load an index may mean another satellite.
    entry_up.assign((size_t)room, 0);
}

void rows_reset(void)
{
    for (row_state &r : rows)
        r = {-1, 0, 0, 0, 0, 0, 0};
    entry_up = {};
}
