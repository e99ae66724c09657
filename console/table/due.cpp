/*
 * Keeps satellites in a binary heap by moment, ties going to the lower index. The arrays heap and
 * place mirror each other, heap[place[i]] == i for each satellite in, so one can be moved or
 * dropped without a search. due_size must run first: due_set and due_drop index unchecked.
 */
#include "console/table/due.h"

void due_size(due_list &d, int room)
{
    d.heap.assign((size_t)room, 0);
    d.place.assign((size_t)room, -1);
    d.at.assign((size_t)room, 0);
    d.count = 0;
}

void due_clear(due_list &d)
{
    for (int k = 0; k < d.count; k++)
        d.place[d.heap[k]] = -1;
    d.count = 0;
}

// Whether satellite a comes before satellite b.
static int before(const due_list &d, int a, int b)
{
    return d.at[a] < d.at[b] || (d.at[a] == d.at[b] && a < b);
}

static void put(due_list &d, int k, int i)
{
    d.heap[k] = i;
    d.place[i] = k;
}

static void up(due_list &d, int k)
{
    const int i = d.heap[k];
    while (k > 0 && before(d, i, d.heap[(k - 1) / 2])) {
        put(d, k, d.heap[(k - 1) / 2]);
        k = (k - 1) / 2;
    }
    put(d, k, i);
}

static void down(due_list &d, int k)
{
    const int i = d.heap[k];
    for (;;) {
        int c = 2 * k + 1;
        if (c >= d.count)
            break;
        if (c + 1 < d.count && before(d, d.heap[c + 1], d.heap[c]))
            c++;
        if (!before(d, d.heap[c], i))
            break;
        put(d, k, d.heap[c]);
        k = c;
    }
    put(d, k, i);
}

void due_set(due_list &d, int i, time_t t)
{
    d.at[i] = t;
    int k = d.place[i];
    if (k < 0) {
        k = d.count++;
        put(d, k, i);
    }
    // The new moment may be earlier or later; at most one of the two calls moves it.
    up(d, k);
    down(d, d.place[i]);
}

void due_drop(due_list &d, int i)
{
    const int k = d.place[i];
    if (k < 0)
        return;
    d.place[i] = -1;
    const int last = d.heap[--d.count];
    // The dropped satellite was last itself; put would mark it as in again.
    if (k == d.count)
        return;
    put(d, k, last);
    // With moments 1, 10, 2, 11, 12, 3, dropping the 11 puts the 3 under the 10, so it must rise.
    up(d, k);
    down(d, d.place[last]);
}

int due_first(const due_list &d)
{
    return d.count > 0 ? d.heap[0] : -1;
}

time_t due_first_at(const due_list &d)
{
    // An empty heap's 0 is also a valid moment; due_first's -1 tells them apart.
    return d.count > 0 ? d.at[d.heap[0]] : 0;
}

int due_holds(const due_list &d, int i)
{
    return i >= 0 && i < (int)d.place.size() && d.place[i] >= 0;
}
