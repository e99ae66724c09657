#include "console/inputs/update.h"

#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include <sys/stat.h>
#include <unistd.h>

#include "control/fetch.h"
#include "control/files.h"
#include "model/thetag.h"
#include "observer/clock.h"
#include "console/inputs/catalogue.h"
#include "console/inputs/elements.h"
#include "console/inputs/folder.h"
#include "console/inputs/sources.h"
#include "console/inputs/transponders.h"

constexpr long no_byte_seconds = 30;     // a transfer that stalls so long ends
constexpr int most_kept = most_sources;  // fetched.dat keeps the sources of sources.dat
constexpr long progress_ms = 200;        // the progress line is written again so often
constexpr int line_size = 2 * fetch_text_size + 128;
constexpr int most_hosts = most_sources;

// What fetched.dat keeps of an address: when it was last asked (seconds
// since 1970), and of the file last written from it, its size, its sum and
// the validators the server gave with it.
struct kept_fetch {
    char url[source_url_size];
    long long at;
    long long size;   // -1: no file written from it
    uint64_t sum;
    char etag[fetch_text_size];
    char modified[fetch_text_size];
};

static int asked, forced;
static kept_fetch kept[most_kept];
static int kept_count;
static char blocked[most_hosts][fetch_text_size];   // hosts that answered 403, 404, 429 or 5xx
static int blocked_count;
static char blocked_why[most_hosts][64];
static const char *progress_name;   // the source whose progress line is shown; nullptr: none
static long progress_start, progress_shown;

int take_update(const char *)
{
    asked = 1;
    return 1;
}

int take_force(const char *)
{
    forced = 1;
    return 1;
}

int update_asked(void)
{
    return asked;
}

// The stall's timeout: BIRDWATCH_STALL_SECONDS when it is a whole number of
// 1 to 30 (shorter for a test), else 30.
static long stall_seconds(void)
{
    const char *given = getenv("BIRDWATCH_STALL_SECONDS");
    char *end;
    long s = given ? strtol(given, &end, 10) : 0;
    return given && given[0] && *end == '\0' && s >= 1 && s <= no_byte_seconds ? s : no_byte_seconds;
}

// fetched.dat: a line an address, its fields parted by tabs:
//     URL AT SIZE SUM ETAG LAST-MODIFIED
// (SUM in hex; the last two empty when the server gave none).
static void fetched_path(char *out, int size)
{
    char folder[folder_size];
    state_folder(folder, sizeof folder);
    snprintf(out, size, "%s/fetched.dat", folder);
}

// The next field of a line parted by tabs, into `out`.
static const char *field(const char *p, char *out, int size)
{
    size_t n = strcspn(p, "\t\n");
    snprintf(out, size, "%.*s", (int)n, p);
    return p[n] == '\t' ? p + n + 1 : p + n;
}

static void read_fetched(void)
{
    char path[path_size];
    fetched_path(path, sizeof path);
    kept_count = 0;
    FILE *f = fopen(path, "r");
    if (!f)
        return;
    static char line[source_url_size + 2 * fetch_text_size + 96];
    while (kept_count < most_kept && fgets(line, sizeof line, f)) {
        if (line[0] == '#')
            continue;
        kept_fetch &k = kept[kept_count];
        char number[3][32];
        const char *p = field(line, k.url, sizeof k.url);
        for (auto &n : number)
            p = field(p, n, sizeof n);
        p = field(p, k.etag, sizeof k.etag);
        field(p, k.modified, sizeof k.modified);
        char *end[3];
        k.at = strtoll(number[0], &end[0], 10);
        k.size = strtoll(number[1], &end[1], 10);
        k.sum = strtoull(number[2], &end[2], 16);
        // A line not of ours is passed over: it goes at the next write.
        if (k.url[0] && number[0][0] && number[1][0] && number[2][0] && !*end[0] && !*end[1] && !*end[2])
            kept_count++;
    }
    fclose(f);
}

// Writes fetched.dat whole: "" or what went wrong.
static const char *write_fetched(void)
{
    char folder[folder_size], path[path_size];
    state_folder(folder, sizeof folder);
    fetched_path(path, sizeof path);
    if (!make_folders(folder)) {
        static char why[files_why_size];
        snprintf(why, sizeof why, "cannot make %s: %s", folder, strerror(errno));
        return why;
    }
    static char text[most_kept * (source_url_size + 2 * fetch_text_size + 96) + 128];
    size_t n = (size_t)snprintf(text, sizeof text,
                                "# birdwatch --update: URL, asked at, size and sum of the file, ETag, Last-Modified\n");
    for (int k = 0; k < kept_count; k++)
        n += (size_t)snprintf(text + n, sizeof text - n, "%s\t%lld\t%lld\t%016" PRIx64 "\t%s\t%s\n", kept[k].url,
                              kept[k].at, kept[k].size, kept[k].sum, kept[k].etag, kept[k].modified);
    return write_whole(path, text, n);
}

static kept_fetch *kept_of(const char *url)
{
    for (int k = 0; k < kept_count; k++)
        if (strcmp(kept[k].url, url) == 0)
            return &kept[k];
    if (kept_count == most_kept)
        return nullptr;
    kept_fetch &k = kept[kept_count++];
    k = {};
    snprintf(k.url, sizeof k.url, "%s", url);
    k.size = -1;
    return &k;
}

// The whole of a file in memory with a NUL after it, or nullptr.
static char *read_file(const char *path, size_t *size)
{
    FILE *f = fopen(path, "r");
    if (!f)
        return nullptr;
    struct stat st;
    char *data = nullptr;
    if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && (size_t)st.st_size <= fetch_most_bytes &&
        (data = static_cast<char *>(malloc((size_t)st.st_size + 1)))) {
        *size = fread(data, 1, (size_t)st.st_size, f);
        data[*size] = '\0';
    }
    fclose(f);
    return data;
}

// The file's size and sum; 0 when it is not there (or cannot be read).
static int look_at(const char *path, long long *size, uint64_t *sum)
{
    size_t n = 0;
    char *data = read_file(path, &n);
    if (!data)
        return 0;
    *size = (long long)n;
    *sum = content_sum(data, n);
    free(data);
    return 1;
}

// A body checked as its kind: how many good records it holds (and bad
// ones, for element sets), its newest epoch; `why` says why it is refused
// ("" when it is not).
struct checked {
    int good, bad;
    double newest;
    char why[160];
};

static int looks_like_html(const char *data, size_t size)
{
    size_t k = 0;
    while (k < size && isspace((unsigned char)data[k]))
        k++;
    static const char *const starts[] = {"<!doctype html", "<html", "<head", "<body"};
    for (const char *s : starts)
        if (size - k >= strlen(s) && strncasecmp(data + k, s, strlen(s)) == 0)
            return 1;
    return 0;
}

static const char *const record_words[][2] = {{"element set", "element sets"}, {"transmitter", "transmitters"}};

static checked check_body(source_kind kind, char *data, size_t size)
{
    checked c = {};
    if (size == 0) {
        snprintf(c.why, sizeof c.why, "the body is empty");
        return c;
    }
    if (looks_like_html(data, size)) {
        snprintf(c.why, sizeof c.why, "an HTML page, not %s", record_words[kind][1]);
        return c;
    }
    if (kind == source_elements) {
        element_census census = count_element_sets(data, size);
        c.good = census.good;
        c.bad = census.bad;
        c.newest = census.newest;
    } else {
        c.good = count_transponders(data, size);
    }
    if (c.good == 0)
        snprintf(c.why, sizeof c.why, "holds no %s that the tracker can read", record_words[kind][1]);
    return c;
}

static void show_progress(size_t bytes)
{
    if (!progress_name)
        return;
    const long now = monotonic_ms();
    if (now - progress_shown < progress_ms)
        return;
    progress_shown = now;
    const double seconds = (now - progress_start) / 1000.0;
    printf("\r%s: %zu bytes, %.0f kB/s\033[K", progress_name, bytes, seconds > 0 ? bytes / seconds / 1000 : 0.0);
    fflush(stdout);
}

// The summary of a source, over its progress line on a terminal.
static void say(const source &s, const char *format, ...) __attribute__((format(printf, 2, 3)));
static void say(const source &s, const char *format, ...)
{
    char text[line_size];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printf("%s%s: %s\n", progress_name ? "\r\033[K" : "", s.file, text);
    fflush(stdout);
}

// "12 element sets, newest epoch 2026-03-01 12:34 UTC" (element sets), or
// "40 transmitters", with the bad ones skipped.
static const char *records_text(source_kind kind, const checked &c, char *out, int size)
{
    int n = snprintf(out, size, "%d %s", c.good, record_words[kind][c.good == 1 ? 0 : 1]);
    if (c.bad > 0)
        n += snprintf(out + n, size - n, " (%d bad skipped)", c.bad);
    if (kind == source_elements && c.good > 0) {
        time_t t = (time_t)((c.newest - days_of(0)) * 86400);
        struct tm zulu = {};
        gmtime_r(&t, &zulu);
        char when[32];
        strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", &zulu);
        snprintf(out + n, size - n, ", newest epoch %s", when);
    }
    return out;
}

static int host_blocked(const char *host)
{
    for (int k = 0; k < blocked_count; k++)
        if (strcmp(blocked[k], host) == 0)
            return k;
    return -1;
}

// The statuses after which a host is asked nothing more in the run: it
// refuses, has no such file, asks for fewer requests, or is in trouble.
static int stops_the_host(long status)
{
    return status == 403 || status == 404 || status == 429 || (status >= 500 && status <= 599);
}

// Fetches one source; 1 when it went well (new, unchanged or skipped).
static int update_one(const source &s, time_t now, int terminal)
{
    char path[path_size];
    if (!data_file(s.file, path, sizeof path)) {
        say(s, "failed: its path is too long");
        return 0;
    }
    char host[fetch_text_size];
    if (!fetch_host(s.url, host, sizeof host)) {
        say(s, "failed: %s is no address that can be fetched", s.url);
        return 0;
    }
    const int stop = host_blocked(host);
    if (stop >= 0) {
        say(s, "failed: not asked, as %s answered %s earlier in this run", host, blocked_why[stop]);
        return 0;
    }
    kept_fetch *k = kept_of(s.url);
    if (!k) {
        say(s, "failed: more addresses than fetched.dat keeps");
        return 0;
    }
    if (!forced && k->at > 0 && now >= k->at && now - k->at < update_every_seconds) {
        say(s, "skipped: fetched %lld min ago, at most once in %ld hours (--force fetches it now)",
            (long long)(now - k->at) / 60, update_every_seconds / 3600);
        return 1;
    }
    // The validators only while the file is still the one they came with.
    long long size = 0;
    uint64_t sum = 0;
    const int have = look_at(path, &size, &sum);
    const int same = have && k->size == size && k->sum == sum;
    fetch_ask ask = {s.url, same ? k->etag : "", same ? k->modified : "", stall_seconds()};
    progress_name = terminal ? s.file : nullptr;
    progress_start = progress_shown = monotonic_ms();
    fetch_answer a;
    const int whole = fetch(ask, &a, show_progress);
    const double seconds = (monotonic_ms() - progress_start) / 1000.0;
    if (a.status != 0)
        k->at = now;   // the server was asked: the two hours count from here
    char moved[fetch_text_size + 64] = "";
    if (whole && a.redirects > 0 && strcmp(a.final_url, s.url) != 0)
        snprintf(moved, sizeof moved, "; moved to %s (sources.dat may name it)", a.final_url);
    char records[160];
    int ok = 0;
    if (!whole) {
        say(s, "failed: %s%s, from %s%s; the old file stays", a.offline ? "offline: " : "", a.why, s.url, moved);
    } else if (stops_the_host(a.status)) {
        if (blocked_count < most_hosts) {
            snprintf(blocked[blocked_count], sizeof blocked[0], "%s", host);
            snprintf(blocked_why[blocked_count++], sizeof blocked_why[0], "HTTP %ld", a.status);
        }
        say(s, "failed: HTTP %ld from %s%s; the old file stays, and %s is asked nothing more in this run",
            a.status, s.url, moved, host);
    } else if (a.status == 304 && same) {
        size_t n = 0;
        char *old = read_file(path, &n);
        checked c = old ? check_body(s.kind, old, n) : checked{};
        free(old);
        say(s, "unchanged (304), %s%s", records_text(s.kind, c, records, sizeof records), moved);
        ok = 1;
    } else if (a.status != 200) {
        say(s, "failed: HTTP %ld from %s%s; the old file stays", a.status, s.url, moved);
    } else {
        // Checked on a copy: the XML reader writes into what it reads.
        char *copy = static_cast<char *>(malloc(a.size + 1));
        if (copy) {
            memcpy(copy, a.body ? a.body : "", a.size);
            copy[a.size] = '\0';
        }
        checked c = copy ? check_body(s.kind, copy, a.size) : checked{0, 0, 0, "out of memory"};
        free(copy);
        int old_good = 0;
        if (have && s.kind == source_elements && !c.why[0] && !forced) {
            size_t n = 0;
            char *old = read_file(path, &n);
            old_good = old ? check_body(s.kind, old, n).good : 0;
            free(old);
            if (2 * c.good < old_good)
                snprintf(c.why, sizeof c.why, "%d %s where the old file holds %d (--force takes it)", c.good,
                         record_words[s.kind][c.good == 1 ? 0 : 1], old_good);
        }
        const char *wrong = c.why[0] ? "" : write_whole(path, a.body ? a.body : "", a.size);
        if (c.why[0]) {
            say(s, "failed: %s, from %s%s; the old file stays", c.why, s.url, moved);
        } else if (wrong[0]) {
            say(s, "failed: %s", wrong);
        } else {
            look_at(path, &k->size, &k->sum);
            snprintf(k->etag, sizeof k->etag, "%s", a.etag);
            snprintf(k->modified, sizeof k->modified, "%s", a.modified);
            say(s, "new, %s; %zu bytes in %.1f s%s", records_text(s.kind, c, records, sizeof records), a.size,
                seconds, moved);
            ok = 1;
        }
    }
    progress_name = nullptr;
    fetch_free(&a);
    return ok;
}

int run_update(void)
{
    source list[most_sources];
    int bad;
    const int n = read_sources(list, &bad, 1);
    if (n < 0) {
        char path[path_size];
        data_file("sources.dat", path, sizeof path);
        fprintf(stderr,
                "birdwatch: --update fetches the files that %s names, and there is none.\n"
                "Write one, a line a source: its kind (elements or transponders), the file's\n"
                "name in the data folder and its address, such as\n"
                "  elements amateur.csv https://celestrak.org/NORAD/elements/gp.php?GROUP=amateur&FORMAT=csv\n"
                "  transponders transmitters.json https://db.satnogs.org/api/transmitters/?format=json\n"
                "(the example data holds one).\n",
                path);
        return 2;
    }
    if (bad > 0)
        return 2;
    read_fetched();
    const time_t now = wall_seconds();
    const int terminal = isatty(fileno(stdout));
    int failed = 0;
    for (int k = 0; k < n; k++)
        failed += !update_one(list[k], now, terminal);
    // Only the addresses of sources.dat are kept.
    int j = 0;
    for (int k = 0; k < kept_count; k++) {
        int named = 0;
        for (int m = 0; m < n; m++)
            named |= strcmp(kept[k].url, list[m].url) == 0;
        if (named)
            kept[j++] = kept[k];
    }
    kept_count = j;
    const char *wrong = write_fetched();
    if (wrong[0]) {
        fprintf(stderr, "birdwatch: %s\n", wrong);
        return 1;
    }
    return failed ? 1 : 0;
}

void update_reset(void)
{
    asked = forced = 0;
    memset(kept, 0, sizeof kept);
    kept_count = 0;
    memset(blocked, 0, sizeof blocked);
    memset(blocked_why, 0, sizeof blocked_why);
    blocked_count = 0;
    progress_name = nullptr;
    progress_start = progress_shown = 0;
}
