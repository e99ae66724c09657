#include "console/inputs/station.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "observer/earth.h"
#include "observer/locator.h"
#include "console/inputs/folder.h"
#include "console/inputs/notice.h"
#include "console/inputs/report.h"

char station[station_size];
FILE *qth;

// Where the station file is: its name, or the data folder's file of that
// name when the current folder has none.
static char station_path[path_size];

// The file the open stream reads, to notice a save that puts a new file in
// its place; and the second of the last look.
static dev_t open_dev;
static ino_t open_ino;
static time_t looked;

constexpr double high_station = 9;   // km: higher is a slip of metres for km

// The station --locator gives: its text (the station's name on row 1) and
// its square's middle, degrees; "" when none was given.
static char locator_text[station_size];
static double locator_lat, locator_lon;
static const char *locator_why;   // why the last value was refused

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
    report_end_line();
    fprintf(stderr, "birdwatch: a station file name may have at most %d characters\n", station_size - 1);
}

static void refuse(const char *why)
{
    char shown[station_size];
    report_end_line();
    fprintf(stderr, "birdwatch: %s: %s\n", printable(station, shown, sizeof shown), why);
}

// Opens `name` as the station file; 0 when it cannot be used.  A file that
// cannot be read again, such as a pipe, gives its station once: the stream
// is closed and the values kept for the whole run.
static int try_station(const char *name)
{
    char shown[station_size];
    struct stat st;

    if (strlen(name) >= (size_t)station_size) {
        too_long();
        return 0;
    }
    strcpy(station, name);
    if (!find_file(station, station_path, sizeof station_path)) {
        report_end_line();
        fprintf(stderr, "birdwatch: %s: the data folder's path is too long\n",
                printable(station, shown, sizeof shown));
        return 0;
    }
    qth = fopen(station_path, "r");
    if (!qth) {
        int why = errno;
        report_end_line();
        char path_shown[path_size];
        fprintf(stderr, "birdwatch: cannot open %s: %s\n",
                printable(station_path, path_shown, sizeof path_shown), strerror(why));
        return 0;
    }
    const char *fault = isatty(fileno(qth)) ? "is a terminal, not a station file" : station_read(qth);
    if (fault) {
        refuse(fault);
        fclose(qth);
        qth = nullptr;
        return 0;
    }
    if (fstat(fileno(qth), &st) == 0 && S_ISREG(st.st_mode)) {
        open_dev = st.st_dev;
        open_ino = st.st_ino;
    } else {
        fclose(qth);
        qth = nullptr;
    }
    double lat, lon, h;
    station_values(&lat, &lon, &h);
    if (h > high_station)
        report_line("Station height %g km in %s: heights are in km (20 m is 0.02)", h, station);
    return 1;
}

// What a file that is not a regular file is, by its type.
static const struct {
    mode_t type;
    const char *is;
} file_types[] = {
    {S_IFIFO, "is a FIFO, not a station file"},
    {S_IFDIR, "is a folder, not a station file"},
    {S_IFCHR, "is a device, not a station file"},
    {S_IFBLK, "is a device, not a station file"},
    {S_IFSOCK, "is a socket, not a station file"},
};

static const char *not_regular(mode_t mode)
{
    for (const auto &t : file_types)
        if ((mode & S_IFMT) == t.type)
            return t.is;
    return "is not a regular file";
}

// Opens the station file afresh when it is a regular file, without ever
// waiting: a FIFO put in its place between the look and the open must not
// hold the program in the open.  nullptr, with the reason in `fault`, when
// it cannot be used.
static FILE *open_regular(struct stat *st, const char **fault, char *why, size_t size)
{
    int fd = open(station_path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        snprintf(why, size, "cannot be read (%s)", strerror(errno));
        *fault = why;
        return nullptr;
    }
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        *fault = not_regular(st->st_mode);
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE *f = fdopen(fd, "r");
    if (!f) {
        snprintf(why, size, "cannot be read (%s)", strerror(errno));
        *fault = why;
        close(fd);
    }
    return f;
}

// Row 3 while the station file does not hold a good record; cleared when
// it does again.
static void say_station(const char *fault)
{
    // notice_set cuts it; of a long name, what row 3 could show.
    char line[3 * notice_size];
    if (fault)
        snprintf(line, sizeof line, " %.*s: %s; the last good station is in use", notice_size, station, fault);
    else
        line[0] = '\0';
    notice_set(notice_station, line);
}

FILE *follow_station(FILE *current, time_t now)
{
    struct stat st;
    char why[notice_size];   // a reason as row 3 shows it
    const char *fault = nullptr;
    if (!current || now == looked)
        return current;
    looked = now;
    // The type is known before anything is opened: only a regular file is.
    if (stat(station_path, &st) != 0) {
        snprintf(why, sizeof why, "cannot be read (%s)", strerror(errno));
        fault = why;
    } else if (!S_ISREG(st.st_mode)) {
        fault = not_regular(st.st_mode);
    } else if (st.st_dev != open_dev || st.st_ino != open_ino) {
        FILE *renewed = open_regular(&st, &fault, why, sizeof why);
        if (renewed) {
            open_dev = st.st_dev;
            open_ino = st.st_ino;
            fclose(current);
            qth = current = renewed;
        }
    }
    // The record as it is now; a bad one keeps the last good station.
    if (!fault)
        fault = station_read(current);
    say_station(fault);
    return current;
}

int take_locator(const char *value)
{
    const int n = (int)strlen(value);
    locator_why = locator_read(value, n, &locator_lat, &locator_lon);
    if (locator_why) {
        const char *detail = strstr(locator_why, ": ");   // past the locator's own text
        locator_why = detail ? detail + 2 : locator_why;
        return 0;
    }
    snprintf(locator_text, sizeof locator_text, "%s", value);
    return 1;
}

const char *locator_fault(void)
{
    return locator_why;
}

int locator_given(void)
{
    return locator_text[0] != '\0';
}

int station_file_there(const char *name)
{
    char path[path_size];
    struct stat st;
    return find_file(name, path, sizeof path) && stat(path, &st) == 0;
}

const char *station_named(const char *name, double *lat, double *lon, double *h)
{
    static char why[2 * station_size + 96];
    char path[path_size], shown[station_size];
    printable(name, shown, sizeof shown);
    if (station_file_there(name) && find_file(name, path, sizeof path)) {
        FILE *f = fopen(path, "r");
        const char *fault = !f ? strerror(errno) : isatty(fileno(f)) ? "is a terminal, not a station file" : station_read(f);
        if (f)
            fclose(f);
        if (fault) {
            snprintf(why, sizeof why, "%s: %s", shown, fault);
            return why;
        }
        station_values(lat, lon, h);
        return nullptr;
    }
    if (const char *fault = locator_read(name, (int)strlen(name), lat, lon)) {
        const char *detail = strstr(fault, ": ");
        snprintf(why, sizeof why, "%s: no such station file, nor a locator (%s)", shown, detail ? detail + 2 : fault);
        return why;
    }
    *h = 0;
    return nullptr;
}

void select_station(int argc, char **argv, FILE *in, FILE *ask)
{
    char word[station_size];
    if (argc < 2 && locator_given()) {
        // No file to read again: the station stays the locator's square.
        strcpy(station, locator_text);
        station_set(locator_lat, locator_lon, 0);
        return;
    }
    int ok = argc >= 2 && try_station(argv[1]);

    while (!ok) {
        fputs(prompt, ask);
        fflush(ask);
        int got = read_word(in, word, sizeof word);
        if (got < 0) {
            fprintf(stderr, "\nbirdwatch: no station file given before the end of input\n");
            exit(1);
        }
        // A terminal ends the question's line with the typed line end; a
        // file or a pipe is given one.
        if (!isatty(fileno(ask)))
            fputc('\n', ask);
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

void station_reset(void)
{
    memset(station, 0, sizeof station);
    if (qth)
        fclose(qth);
    qth = nullptr;
    memset(station_path, 0, sizeof station_path);
    open_dev = 0;
    open_ino = 0;
    looked = 0;
    locator_text[0] = '\0';
    locator_lat = locator_lon = 0;
    locator_why = nullptr;
}
