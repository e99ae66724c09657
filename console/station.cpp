#include "station.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "../observer/earth.h"

char station[station_size];
FILE *qth;

static const char prompt[] = " \nStation data found in file: ";

// Reads one word of `in` into `word`.  Returns 1 for a word, 0 for one too
// long for the buffer (read to its end all the same), -1 at the end of input.
static int read_word(FILE *in, char *word, int size)
{
    int c, n = 0;
    while ((c = getc(in)) != EOF && isspace(c))
        ;
    if (c == EOF)
        return -1;
    for (; c != EOF && !isspace(c); c = getc(in))
        if (n < size)
            word[n++] = (char)c;
    if (n == size)
        return 0;
    word[n] = '\0';
    return 1;
}

static void too_long(void)
{
    fprintf(stderr, "birdwatch: a station file name may have at most %d characters\n", station_size - 1);
}

// Opens `name` as the station file; 0 when it cannot be used.
static int try_station(const char *name)
{
    if (strlen(name) >= (size_t)station_size) {
        too_long();
        return 0;
    }
    strcpy(station, name);
    qth = fopen(station, "r");
    if (!qth)
        return 0;
    if (station_readable(qth))
        return 1;
    fprintf(stderr, "birdwatch: %s does not begin with latitude, longitude and height\n",
            station);
    fclose(qth);
    qth = nullptr;
    return 0;
}

void select_station(int argc, char **argv, FILE *in)
{
    char word[station_size];
    int ok = argc >= 2 && try_station(argv[1]);

    while (!ok) {
        fputs(prompt, stdout);
        fflush(stdout);
        int got = read_word(in, word, sizeof word);
        if (got < 0) {
            fprintf(stderr, "\nbirdwatch: no station file given before the end of input\n");
            exit(1);
        }
        if (got == 0) {
            too_long();
            continue;
        }
        ok = try_station(word);
    }
    for (char &c : station)
        if (c == '\n')
            c = '\0';
}
