#include "console/inputs/elements.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/thetag.h"
#include "console/inputs/ages.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/folder.h"
#include "console/inputs/notice.h"

constexpr int name_size = 256;              // an element file's name as given, its end included
constexpr time_t settle_seconds = 1;        // a changed file is read once it stayed so this long
constexpr time_t notice_seconds = 60;       // how long row 3 says that the sets were read again
constexpr time_t age_check_seconds = 86400; // the age of the sets is looked at again once a day
constexpr int sum_chunk = 1 << 16;          // bytes read at a time for a file's content sum

// What tells that a file changed: which file the name refers to, its size
// and modification time; or that the name refers to none.
struct file_look {
    int found;
    dev_t dev;
    ino_t ino;
    off_t size;
    timespec mtime;
};

static char given[max_element_files][name_size];   // as --elements gave them
static int given_files;
static char name[max_element_files][name_size];    // as the messages show them
static char path[max_element_files][path_size];    // where they are
static int files;
static file_look loaded[max_element_files];        // the file as last read
static file_look seen[max_element_files];          // a change seen, not yet read
static uint64_t loaded_sum[max_element_files];     // the content of the file as last read
static time_t seen_at[max_element_files];
static int changing[max_element_files];
static time_t looked;              // the second of the last look
static time_t notice_ends;         // when row 3 stops saying that the sets were read again
static time_t next_age_check;
static int fault_shown;            // row 3 says that a file could not be used

int take_elements(const char *value)
{
    if (!value[0] || strlen(value) >= (size_t)name_size || given_files == max_element_files)
        return 0;
    strcpy(given[given_files++], value);
    return 1;
}

void forget_elements(void)
{
    given_files = 0;
    files = 0;
    looked = 0;
    notice_ends = 0;
    next_age_check = 0;
    fault_shown = 0;
}

static file_look look_at_file(const char *p)
{
    file_look l = {};
    struct stat st;
    if (stat(p, &st) == 0) {
        l.found = 1;
        l.dev = st.st_dev;
        l.ino = st.st_ino;
        l.size = st.st_size;
        l.mtime = st.st_mtim;
    }
    return l;
}

static int same(const file_look &a, const file_look &b)
{
    return a.found == b.found && (!a.found || (a.dev == b.dev && a.ino == b.ino && a.size == b.size &&
                                               a.mtime.tv_sec == b.mtime.tv_sec &&
                                               a.mtime.tv_nsec == b.mtime.tv_nsec));
}

// A sum of the whole content of a stream, which is then put back at its
// start: a file whose look changed (another file renamed over it, or only a
// new modification time, which libfaketime also moves when its clock
// steps) but whose content is the same is not read again.  Eight bytes a
// step, each step a bijection of the sum: any one changed word changes it.
static uint64_t content_sum(FILE *f)
{
    static unsigned char chunk[sum_chunk];
    uint64_t sum = 0x9E3779B97F4A7C15ULL;
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            uint64_t w;
            memcpy(&w, chunk + k, sizeof w);
            sum = (sum ^ w) * 0x100000001B3ULL;
            sum = sum << 29 | sum >> 35;
        }
        for (; k < n; k++)
            sum = ((sum ^ chunk[k]) * 0x100000001B3ULL) + 1;
    }
    rewind(f);
    return sum;
}

// Opens an element file for reading when it is a regular file: nothing
// that could block (a FIFO put in its place) is opened.  nullptr otherwise,
// and *why says why.
static FILE *open_regular(const char *p, file_look *as, const char **why)
{
    int fd = open(p, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *why = strerror(errno);
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *why = "not a regular file";
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *as = {1, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    FILE *f = fdopen(fd, "r");
    if (!f)
        close(fd);
    return f;
}

static FILE *stream_at_start[max_element_files];
static const char *unread_at_start[max_element_files];   // why one did not open

int open_elements(void)
{
    files = 0;
    if (given_files == 0) {
        strcpy(name[0], "keps.dat");
        if (data_file("keps.dat", path[0], path_size))
            files = 1;
    }
    for (int k = 0; k < given_files; k++)
        if (find_file(given[k], path[files], path_size))
            strcpy(name[files++], given[k]);
    int opened = 0;
    for (int k = 0; k < files; k++) {
        unread_at_start[k] = nullptr;
        stream_at_start[k] = open_regular(path[k], &loaded[k], &unread_at_start[k]);
        opened += stream_at_start[k] != nullptr;
        changing[k] = 0;
    }
    if (opened == 0) {
        fprintf(stderr, "birdwatch: cannot open %s: %s\n", files ? path[0] : "keps.dat",
                files ? unread_at_start[0] : strerror(ENAMETOOLONG));
        return 1;
    }
    return 0;
}

void load_elements(FILE *sat_id, FILE *report)
{
    const char *names[max_element_files];
    for (int k = 0; k < files; k++) {
        names[k] = name[k];
        loaded_sum[k] = stream_at_start[k] ? content_sum(stream_at_start[k]) : 0;
    }
    load_catalogue_files(sat_id, files, stream_at_start, names, report, unread_at_start);
    for (int k = 0; k < files; k++)
        if (stream_at_start[k]) {
            fclose(stream_at_start[k]);
            stream_at_start[k] = nullptr;
        }
}

static void show_ages(time_t now)
{
    char line[notice_size];
    if (!age_notice(days_of(now), line, sizeof line))
        line[0] = '\0';
    notice_set(notice_elements, line);
}

int follow_elements(time_t now, int *offset)
{
    if (files == 0 || now == looked)
        return 0;
    if (looked && now < looked) {
        // The clock went back (set by hand, or a time server's step): what
        // was timed from the old clock is timed from the new one, so that a
        // change still settles in a second and a message still stands a
        // minute.
        const time_t step = now - looked;
        for (int k = 0; k < files; k++)
            seen_at[k] += step;
        if (notice_ends)
            notice_ends += step;
        if (next_age_check)
            next_age_check += step;
    }
    looked = now;
    if (next_age_check == 0)
        next_age_check = now + age_check_seconds;
    if (notice_ends && now >= notice_ends) {
        notice_ends = 0;
        show_ages(now);
    }
    if (now >= next_age_check) {
        next_age_check = now + age_check_seconds;
        if (!notice_ends && !fault_shown)
            show_ages(now);
    }

    // Every changed file is read once none is changing any more, all
    // together, so that a download of several files is taken at once.
    int due = 0, settling = 0;
    for (int k = 0; k < files; k++) {
        file_look l = look_at_file(path[k]);
        if (same(l, loaded[k])) {
            changing[k] = 0;
            continue;
        }
        if (!changing[k] || !same(l, seen[k])) {
            changing[k] = 1;
            seen[k] = l;
            seen_at[k] = now;
        }
        if (now - seen_at[k] >= settle_seconds)
            due = 1;
        else
            settling = 1;
    }
    if (!due || settling)
        return 0;

    FILE *stream[max_element_files];
    const char *names[max_element_files];
    int which[max_element_files];
    const char *unread[max_element_files];
    file_look before[max_element_files];
    uint64_t sum[max_element_files];
    int n = 0;
    for (int k = 0; k < files; k++) {
        if (!changing[k])
            continue;
        file_look opened_as = seen[k];
        unread[n] = nullptr;
        stream[n] = open_regular(path[k], &opened_as, &unread[n]);
        sum[n] = stream[n] ? content_sum(stream[n]) : 0;
        if (stream[n] && loaded[k].found && opened_as.size == loaded[k].size && sum[n] == loaded_sum[k]) {
            // Its content is what was read: nothing to read again.
            fclose(stream[n]);
            loaded[k] = opened_as;
            changing[k] = 0;
            continue;
        }
        names[n] = name[k];
        which[n] = k;
        before[n++] = loaded[k];
        // Read as it is now; a later change is a change again.
        loaded[k] = opened_as;
        changing[k] = 0;
    }
    if (n == 0)
        return 0;
    const int top = birds > 0 ? catalogue_entry(*offset) : -1;
    char why[notice_size];
    int bad = -1;
    int updated = reload_catalogue(n, stream, names, why, sizeof why, &bad, unread);
    for (int k = 0; k < n; k++)
        if (stream[k])
            fclose(stream[k]);

    char line[2 * notice_size];   // notice_set cuts it
    if (updated < 0) {
        // The others read with it count as not read: taken a second later,
        // without the file that could not be used.
        for (int k = 0; k < n; k++)
            if (k != bad)
                loaded[which[k]] = before[k];
        loaded_sum[which[bad]] = sum[bad];
        snprintf(line, sizeof line, " %s; the sets in use are kept", why);
        notice_set(notice_elements, line);
        fault_shown = 1;
        notice_ends = 0;
        return 0;
    }
    fault_shown = 0;
    for (int k = 0; k < n; k++)
        loaded_sum[which[k]] = sum[k];
    struct tm zulu = {};
    gmtime_r(&now, &zulu);
    char at[16];
    strftime(at, sizeof at, "%H:%M:%S", &zulu);
    if (updated == 0) {
        // The files changed, but no satellite's set did (the sets in them
        // are those in use, or older, or of satellites not listed): the
        // table and its events stand.
        snprintf(line, sizeof line, " Element sets read again at %s UTC: none newer than those in use", at);
        notice_set(notice_elements, line);
        notice_ends = now + notice_seconds;
        return 0;
    }
    snprintf(line, sizeof line, " Element sets read again at %s UTC: %d %s updated", at, updated,
             updated == 1 ? "satellite" : "satellites");
    notice_set(notice_elements, line);
    notice_ends = now + notice_seconds;

    // The page keeps its first satellite (the table keeps the page full).
    int row = top >= 0 ? catalogue_row(top) : 0;
    *offset = row < 0 ? 0 : row;
    return 1;
}

void elements_reset(void)
{
    memset(given, 0, sizeof given);
    given_files = 0;
    memset(name, 0, sizeof name);
    memset(path, 0, sizeof path);
    files = 0;
    for (int k = 0; k < max_element_files; k++) {
        loaded[k] = seen[k] = {};
        loaded_sum[k] = 0;
        seen_at[k] = 0;
        changing[k] = 0;
        if (stream_at_start[k])
            fclose(stream_at_start[k]);
        stream_at_start[k] = nullptr;
        unread_at_start[k] = nullptr;
    }
    looked = 0;
    notice_ends = 0;
    next_age_check = 0;
    fault_shown = 0;
}
