#include "console/inputs/elements.h"

#include "control/files.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include "model/thetag.h"
#include "console/inputs/ages.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/folder.h"
#include "console/inputs/notice.h"
#include "console/inputs/sources.h"

constexpr int name_size = 256;              // an element file's name as given, its end included
constexpr time_t settle_seconds = 1;        // a changed file is read once it stayed so this long
constexpr time_t unended_seconds = 10;      // the same for one whose last line has no end yet
// Files changed together of up to this many bytes are read between two
// frames (some 2 ms for XML, the slowest format at some 150 MB/s; 6 ms at
// worst, for JSON that simdjson refuses, parsed again by nlohmann-json at
// some 45 MB/s); larger ones by a helper process while the frames go on.
constexpr off_t read_here_bytes = 1 << 18;
constexpr int reader_nice = 10;             // the helper yields the processor to the frames
constexpr time_t notice_seconds = 60;       // how long row 3 says that the sets were read again
constexpr time_t age_check_seconds = 86400; // the age of the sets is looked at again once a day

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

// A reading of the changed files: which they are, as opened and as they
// were read before; then what reading them gave.  A helper process hands it
// back whole, followed by the sets held for the list (held_sets_copy).
struct reading {
    int n;
    int which[max_element_files];         // the files' numbers
    file_look opened_as[max_element_files];
    file_look before[max_element_files];
    uint64_t sum[max_element_files];      // their content sums
    int8_t unchanged[max_element_files];  // the content read before: not read again
    int updated;                          // reload_catalogue's count; -1 a fault; -2 nothing read
    int bad;                              // the one (of the n) that could not be used
    char why[notice_size];
    char remark[notice_size];             // the first set skipped (reload_remark)
};
static reading job;
static const char *job_unread[max_element_files];   // why one did not open
static pid_t reader;                // the helper process reading them; 0 when none
static pid_t ending;                // a helper killed, not yet reaped; 0 when none
static int ending_failed;           // it stopped before its answer was whole: row 3 says so when reaped
static int reader_pipe = -1;        // its answer, read without waiting
static unsigned char *answer;       // the answer as it comes
static size_t answer_have, answer_size;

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
    elements_stop();
    ending_failed = 0;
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

// A sum of a file's whole text, taken from the text read for the sets: a
// file whose look changed (another file renamed over it, or only a new
// modification time, which libfaketime also moves when its clock steps)
// but whose content is the same is not parsed again.  Eight bytes a step,
// each step a bijection of the sum: any one changed word changes it.
uint64_t content_sum(const char *text, size_t n)
{
    uint64_t sum = 0x9E3779B97F4A7C15ULL;
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t w;
        memcpy(&w, text + k, sizeof w);
        sum = (sum ^ w) * 0x100000001B3ULL;
        sum = sum << 29 | sum >> 35;
    }
    for (; k < n; k++)
        sum = ((sum ^ (unsigned char)text[k]) * 0x100000001B3ULL) + 1;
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
        // keps.dat, and the element files of sources.dat that are there
        // (--update fetches them); keps.dat is named when none is, for
        // the message that it cannot be opened.
        source fetched[max_element_files - 1];
        const int n = present_sources(source_elements, fetched, max_element_files - 1);
        strcpy(name[0], "keps.dat");
        if (data_file("keps.dat", path[0], path_size) && (n <= 0 || access(path[0], F_OK) == 0))
            files = 1;
        for (int k = 0; k < n; k++)
            if (data_file(fetched[k].file, path[files], path_size))
                snprintf(name[files++], name_size, "%s", fetched[k].file);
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
    char *text[max_element_files];
    size_t size[max_element_files];
    for (int k = 0; k < files; k++) {
        names[k] = name[k];
        size[k] = 0;
        text[k] = stream_at_start[k] ? element_text(stream_at_start[k], &size[k]) : nullptr;
        loaded_sum[k] = text[k] ? content_sum(text[k], size[k]) : 0;
        if (stream_at_start[k]) {
            fclose(stream_at_start[k]);
            stream_at_start[k] = nullptr;
        }
    }
    load_catalogue_texts(sat_id, files, text, size, names, report, unread_at_start);
    for (int k = 0; k < files; k++)
        free(text[k]);
}

static void show_ages(time_t now)
{
    char line[notice_size];
    if (!age_notice(days_of(now), line, sizeof line))
        line[0] = '\0';
    notice_set(notice_elements, line);
}

// Whether the file's last byte ends a line: one that does not is being
// written (a download stalled or died inside it), and is read once it has
// stayed so for unended_seconds.  A file that is not there, not a regular
// file or empty counts as ended: read as before, to say what is wrong.
static int ends_its_line(const char *p)
{
    int fd = open(p, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 1;
    struct stat st;
    char last = '\n';
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1)
        last = '\n';
    close(fd);
    return last == '\n' || last == '\r';
}

// Reads the files of the job from their streams, each once: each whose
// content is what was read before is left out, the others' texts read with
// reload_catalogue_texts.
static void read_job(FILE *const *stream)
{
    char *text[max_element_files], *to_read[max_element_files];
    size_t size[max_element_files], sizes[max_element_files];
    const char *names[max_element_files], *unread[max_element_files];
    int ids[max_element_files], at[max_element_files];
    int m = 0;
    for (int k = 0; k < job.n; k++) {
        const int w = job.which[k];
        size[k] = 0;
        text[k] = stream[k] ? element_text(stream[k], &size[k]) : nullptr;
        job.sum[k] = text[k] ? content_sum(text[k], size[k]) : 0;
        job.unchanged[k] = text[k] && job.before[k].found && (off_t)size[k] == job.before[k].size &&
                           job.sum[k] == loaded_sum[w];
        if (job.unchanged[k])
            continue;
        to_read[m] = text[k];
        sizes[m] = size[k];
        names[m] = name[w];
        unread[m] = job_unread[k];
        ids[m] = w;
        at[m++] = k;
    }
    job.why[0] = job.remark[0] = '\0';
    job.bad = -1;
    int bad = -1;
    job.updated = m == 0 ? -2
                         : reload_catalogue_texts(m, to_read, sizes, names, job.why, sizeof job.why, &bad, unread, ids);
    job.bad = bad >= 0 ? at[bad] : -1;
    if (m > 0)
        reload_remark(job.remark, sizeof job.remark);
    for (int k = 0; k < job.n; k++)
        free(text[k]);
}

// Row 3 and the files' record after the job: `top` is the list entry that
// was first on the page.  Returns 1 when the table changed.
static int finish_job(time_t now, int top, int *offset)
{
    if (job.updated == -2)
        return 0;   // the same content under a new look: nothing to say
    char line[2 * notice_size];   // notice_set cuts it
    if (job.updated < 0) {
        // The others read with it count as not read: taken a second later,
        // without the file that could not be used.
        for (int k = 0; k < job.n; k++)
            if (k != job.bad && !job.unchanged[k])
                loaded[job.which[k]] = job.before[k];
        loaded_sum[job.which[job.bad]] = job.sum[job.bad];
        snprintf(line, sizeof line, " %s; the sets in use are kept", job.why);
        notice_set(notice_elements, line);
        fault_shown = 1;
        notice_ends = 0;
        return 0;
    }
    fault_shown = 0;
    for (int k = 0; k < job.n; k++)
        if (!job.unchanged[k])
            loaded_sum[job.which[k]] = job.sum[k];
    struct tm zulu = {};
    gmtime_r(&now, &zulu);
    char at[16];
    strftime(at, sizeof at, "%H:%M:%S", &zulu);
    const char *also = job.remark[0] ? "; " : "";
    notice_ends = now + notice_seconds;
    if (job.updated == 0) {
        // The files changed, but no satellite's set did (the sets in them
        // are those in use, or older, or of satellites not listed): the
        // table and its events stand.
        snprintf(line, sizeof line, " Element sets read again at %s UTC: none newer than those in use%s%s", at, also,
                 job.remark);
        notice_set(notice_elements, line);
        return 0;
    }
    snprintf(line, sizeof line, " Element sets read again at %s UTC: %d %s updated%s%s", at, job.updated,
             job.updated == 1 ? "satellite" : "satellites", also, job.remark);
    notice_set(notice_elements, line);

    // The page keeps its first satellite (the table keeps the page full).
    int row = top >= 0 ? catalogue_row(top) : 0;
    *offset = row < 0 ? 0 : row;
    return 1;
}

// The helper process: reads the job from the streams, writes its answer on
// `out` and ends.  The terminal and the daemons are the program's: the
// helper takes back the default signal actions (the program's handlers
// restore the terminal), leaves the terminal's process group (a key typed
// signals the program alone, which ends the helper), ends with the program,
// closes every other file it was given, and yields the processor to the
// frames.
[[noreturn]] static void be_reader(int out, FILE *const *stream)
{
    for (int sig = 1; sig < NSIG; sig++)
        signal(sig, SIG_DFL);   // fails, harmlessly, for SIGKILL and SIGSTOP
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setpgid(0, 0);
#ifdef __linux__
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);   // the program ended before the line above
#endif
    setpriority(PRIO_PROCESS, 0, reader_nice);
    // Kept: the answer's pipe and the streams, in order of their numbers.
    int keep[max_element_files + 1], kept = 0;
    keep[kept++] = out;
    for (int k = 0; k < job.n; k++)
        if (stream[k])
            keep[kept++] = fileno(stream[k]);
    for (int a = 1; a < kept; a++)
        for (int b = a; b > 0 && keep[b - 1] > keep[b]; b--) {
            int t = keep[b];
            keep[b] = keep[b - 1];
            keep[b - 1] = t;
        }
    unsigned from = 3;
    for (int k = 0; k < kept; k++) {
        if ((unsigned)keep[k] > from)
            close_range(from, (unsigned)keep[k] - 1, 0);
        from = (unsigned)keep[k] + 1 > from ? (unsigned)keep[k] + 1 : from;
    }
    close_range(from, ~0U, 0);

    read_job(stream);
    memcpy(answer, &job, sizeof job);
    held_sets_copy(answer + sizeof job);
    _exit(put_all(out, answer, answer_size) ? 0 : 1);
}

// Starts a helper process reading the job's streams; 0 when none can be
// started (the files are then read here).
static int start_reader(FILE *const *stream)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return 0;
    answer_size = sizeof job + held_sets_size();
    answer = static_cast<unsigned char *>(malloc(answer_size));
    pid_t pid = answer ? fork() : -1;
    if (pid < 0) {
        close(ends[0]);
        close(ends[1]);
        free(answer);
        answer = nullptr;
        return 0;
    }
    if (pid == 0) {
        close(ends[0]);
        be_reader(ends[1], stream);
    }
    close(ends[1]);
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    reader = pid;
    reader_pipe = ends[0];
    answer_have = 0;
    return 1;
}

// Reaps the helper that was ended, when it is gone: 1 once none is left.
// A helper that held the parse of a large file takes a while to give its
// memory back (some 100 ms for 2 GB), which no frame waits for; only the
// end of the program does (`wait`).
static int reaped(int wait)
{
    while (ending) {
        int status = 0;
        pid_t r = waitpid(ending, &status, wait ? 0 : WNOHANG);
        if (r == 0)
            return 0;
        if (r < 0 && errno == EINTR)
            continue;
        ending = 0;   // reaped, or reaped already (SIGCHLD ignored)
        if (!ending_failed)
            break;
        // Killed from outside, or out of memory: the files are read again
        // only when they change again.
        ending_failed = 0;
        char line[notice_size];
        if (r > 0 && WIFSIGNALED(status))
            snprintf(line, sizeof line,
                     " Element files not read again: the reading stopped (signal %d); the sets in use are kept",
                     WTERMSIG(status));
        else
            snprintf(line, sizeof line, " Element files not read again: the reading stopped; the sets in use are kept");
        notice_set(notice_elements, line);
        fault_shown = 1;
        notice_ends = 0;
    }
    return 1;
}

// Ends the helper (its answer read, or no longer wanted); reaped later.
static void end_reader(void)
{
    kill(reader, SIGKILL);
    ending = reader;
    reader = 0;
    close(reader_pipe);
    reader_pipe = -1;
    free(answer);
    answer = nullptr;
}

int element_reader(void)
{
    return reader;
}

void elements_stop(void)
{
    if (reader)
        end_reader();
    reaped(1);
}

// Reads as much of the helper's answer as has come, without waiting; takes
// it when whole.  Returns 1 when the table changed.
static int take_answer(time_t now, int *offset)
{
    for (;;) {
        ssize_t got = read(reader_pipe, answer + answer_have, answer_size - answer_have);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        if (got <= 0)
            break;   // it ended (or the pipe failed) before its answer was whole
        answer_have += (size_t)got;
        if (answer_have == answer_size)
            break;
    }
    if (answer_have < answer_size) {
        end_reader();
        ending_failed = 1;   // said once reaped
        return 0;
    }
    memcpy(&job, answer, sizeof job);
    const int top = birds > 0 ? catalogue_entry(*offset) : -1;
    if (job.updated >= 0)
        job.updated = held_sets_take(answer + sizeof job);
    end_reader();
    return finish_job(now, top, offset);
}

int follow_elements(time_t now, int *offset)
{
    if (files == 0)
        return 0;
    if (reader && take_answer(now, offset))
        return 1;
    reaped(0);
    if (now == looked)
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

    // A file changed again while the helper reads: what it reads is no
    // longer wanted, and the files it read count as not read.
    if (reader)
        for (int k = 0; k < job.n; k++)
            if (!same(look_at_file(path[job.which[k]]), loaded[job.which[k]])) {
                end_reader();
                for (int j = 0; j < job.n; j++)
                    loaded[job.which[j]] = job.before[j];
                break;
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
        if (now - seen_at[k] >= (ends_its_line(path[k]) ? settle_seconds : unended_seconds))
            due = 1;
        else
            settling = 1;
    }
    if (!due || settling || reader || ending)
        return 0;   // (the one before reaped, a look later)

    FILE *stream[max_element_files];
    off_t bytes = 0;
    job.n = 0;
    for (int k = 0; k < files; k++) {
        if (!changing[k])
            continue;
        const int n = job.n++;
        job.which[n] = k;
        job.before[n] = loaded[k];
        job.opened_as[n] = seen[k];
        job_unread[n] = nullptr;
        stream[n] = open_regular(path[k], &job.opened_as[n], &job_unread[n]);
        bytes += stream[n] ? job.opened_as[n].size : 0;
        // Read as it is now; a later change is a change again.
        loaded[k] = job.opened_as[n];
        changing[k] = 0;
    }
    int changed = 0;
    judge_epochs_at(now);   // a set's epoch judged on the clock the table runs on
    if (bytes <= read_here_bytes || !start_reader(stream)) {
        const int top = birds > 0 ? catalogue_entry(*offset) : -1;
        read_job(stream);
        changed = finish_job(now, top, offset);
    }
    for (int k = 0; k < job.n; k++)
        if (stream[k])
            fclose(stream[k]);
    return changed;
}

void elements_reset(void)
{
    elements_stop();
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
