/*
 * Runs one blocking libcurl transfer and collects its outcome in the caller's fetch_answer. While
 * curl_easy_perform runs, take_header and take_body fill the answer through a `transfer` on
 * fetch's stack, and show_progress reports the bytes so far. When libcurl returns an error,
 * say_fault turns its code into a reason, before the handle it queries is cleaned up. The body
 * belongs to the caller, who releases it with fetch_free, also after a failure, since the bytes
 * that came before it are kept.
 */
#include "control/fetch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <curl/curl.h>

constexpr long connect_seconds = 10;
constexpr long whole_seconds = 300;   // the whole transfer, redirects included
constexpr size_t first_room = 1 << 16;

static const char user_agent[] = "birdwatch/" BIRDWATCH_VERSION " (satellite tracking console)";

// The transfer under way: the body as it grows, the headers of the last
// answer, and whether the limit stopped it.
struct transfer {
    fetch_answer *answer;
    // Bytes allocated for the body, its NUL included; 0 until the first piece comes.
    size_t room;
    // Tells the stop at the limit from a failed realloc, as libcurl reports both as a write error.
    int too_large;
    fetch_progress progress;
};

static size_t take_body(char *data, size_t size, size_t count, void *to)
{
    transfer *t = static_cast<transfer *>(to);
    fetch_answer *a = t->answer;
    const size_t n = size * count;
    // Counted piece by piece, since a server need not announce a length. A body of exactly the
    // limit still passes.
    if (a->size + n > fetch_most_bytes) {
        t->too_large = 1;
        return 0;   // ends the transfer with CURLE_WRITE_ERROR
    }
    if (a->size + n + 1 > t->room) {
        size_t room = t->room ? t->room : first_room;
        // Doubling keeps the reallocations few: when 70001 bytes are needed, 65536 grows to
        // 131072.
        while (room < a->size + n + 1)
            room *= 2;
        // Kept apart from a->body, so that when realloc fails the old block is still there for
        // fetch_free.
        char *more = static_cast<char *>(realloc(a->body, room));
        if (!more)
            return 0;
        a->body = more;
        t->room = room;
    }
    memcpy(a->body + a->size, data, n);
    a->size += n;
    // The NUL is not counted in `size`, and the next piece overwrites it.
    a->body[a->size] = '\0';
    return n;
}

// A header's value, from after its colon to the line's end, into `out`.
static int header_value(const char *line, size_t n, const char *name, char *out)
{
    const size_t length = strlen(name);
    // The line from libcurl has no NUL to rely on, so its length is tested before line[length] is
    // read. The colon must follow at once, or a longer name with the same start would match.
    if (n <= length || strncasecmp(line, name, length) != 0 || line[length] != ':')
        return 0;
    size_t from = length + 1, to = n;
    while (from < to && (line[from] == ' ' || line[from] == '\t'))
        from++;
    while (to > from && (line[to - 1] == '\r' || line[to - 1] == '\n' || line[to - 1] == ' '))
        to--;
    // The precision keeps snprintf within the line; the CR and LF were trimmed above.
    snprintf(out, fetch_text_size, "%.*s", (int)(to - from), line + from);
    return 1;
}

static size_t take_header(char *line, size_t size, size_t count, void *to)
{
    fetch_answer *a = static_cast<transfer *>(to)->answer;
    const size_t n = size * count;
    // Each answer of a chain of redirects starts with its status line: only
    // the last one's validators are kept.
    if (n >= 5 && strncmp(line, "HTTP/", 5) == 0)
        a->etag[0] = a->modified[0] = '\0';
    if (!header_value(line, n, "ETag", a->etag))
        header_value(line, n, "Last-Modified", a->modified);
    // Any other count would make libcurl end the transfer, so lines of no interest are accepted
    // too.
    return n;
}

static int show_progress(void *to, curl_off_t, curl_off_t now, curl_off_t, curl_off_t)
{
    transfer *t = static_cast<transfer *>(to);
    if (t->progress)
        t->progress((size_t)now);
    // A value other than 0 would abort the transfer.
    return 0;
}

// What went wrong, in the program's words where libcurl's would puzzle.
static const struct {
    CURLcode code;
    int offline;
    const char *said;   // nullptr: libcurl's own words
} faults[] = {
    {CURLE_COULDNT_RESOLVE_HOST, 1, "the host is not known"},
    {CURLE_COULDNT_RESOLVE_PROXY, 1, "the proxy is not known"},
    {CURLE_COULDNT_CONNECT, 1, "no connection to the host"},
    {CURLE_TOO_MANY_REDIRECTS, 0, "more than 5 redirects"},
    {CURLE_UNSUPPORTED_PROTOCOL, 0, "a redirect to an address not allowed (only http and https, and https "
                                    "never to http)"},
    {CURLE_PEER_FAILED_VERIFICATION, 0, "the server's certificate is not trusted"},
    {CURLE_SSL_CACERT_BADFILE, 0, "the system's certificates cannot be read"},
    {CURLE_PARTIAL_FILE, 0, nullptr},
    {CURLE_FILESIZE_EXCEEDED, 0, "the body is larger than 32 MiB"},
    {CURLE_OPERATION_TIMEDOUT, 0, nullptr},
};

// The cases that need figures come first, then the table, then libcurl's own words. The answer's
// status must be set before this call, as the timeout case reads it.
static void say_fault(CURL *curl, CURLcode code, const transfer &t, const char *detail, long no_byte_seconds)
{
    fetch_answer *a = t.answer;
    // The flag is tested first because a stop by take_body arrives as a write error, which would
    // say nothing of the size.
    if (t.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        snprintf(a->why, sizeof a->why, "the body is larger than %zu MiB", fetch_most_bytes >> 20);
        return;
    }
    if (code == CURLE_PARTIAL_FILE) {
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        snprintf(a->why, sizeof a->why, "the body was cut after %zu of %lld bytes", a->size, (long long)length);
        return;
    }
    // One code covers three limits, told apart by time and by what came. With no_byte_seconds at
    // 30, a stop after 10 s with no status and no body is a failed connection, one at 45 s is a
    // stall, and one at 300 s is the whole limit.
    if (code == CURLE_OPERATION_TIMEDOUT) {
        double seconds = 0;
        curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME, &seconds);
        if (seconds >= whole_seconds)
            snprintf(a->why, sizeof a->why, "not done within %ld s", whole_seconds);
        else if (a->status == 0 && a->size == 0 && seconds < no_byte_seconds)
        {
            a->offline = 1;
            snprintf(a->why, sizeof a->why, "no connection within %ld s", connect_seconds);
        }
        else
            snprintf(a->why, sizeof a->why, "no byte came for %ld s, after %zu bytes", no_byte_seconds, a->size);
        return;
    }
    for (const auto &f : faults)
        if (f.code == code && f.said) {
            a->offline = f.offline;
            // Only a certificate failure adds libcurl's detail, which can say what was wrong with
            // it.
            if (detail[0] && code == CURLE_PEER_FAILED_VERIFICATION)
                snprintf(a->why, sizeof a->why, "%s (%s)", f.said, detail);
            else
                snprintf(a->why, sizeof a->why, "%s", f.said);
            return;
        }
    // The error buffer stays empty when libcurl has nothing specific to say; the code's general
    // text then serves.
    snprintf(a->why, sizeof a->why, "%s", detail[0] ? detail : curl_easy_strerror(code));
}

// The answer is cleared without freeing, so a body from an earlier call must be released with
// fetch_free first.
int fetch(const fetch_ask &ask, fetch_answer *answer, fetch_progress progress)
{
    *answer = {};
    // The first call also sets up libcurl's global state, once a run.
    CURL *curl = curl_easy_init();
    if (!curl) {
        snprintf(answer->why, sizeof answer->why, "libcurl cannot start");
        return 0;
    }
    transfer t = {answer, 0, 0, progress};
    char detail[CURL_ERROR_SIZE] = "";
    // Case is ignored, so "HTTPS:" also forbids a redirect to http.
    const int secure = strncasecmp(ask.url, "https:", 6) == 0;
    curl_easy_setopt(curl, CURLOPT_URL, ask.url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // An address the operator wrote as https stays https through redirects.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, (long)fetch_most_redirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connect_seconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, whole_seconds);
    // Less than a byte a second for so long: no byte came.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, ask.no_byte_seconds);
    // This can refuse an announced length before the body comes; take_body does the counting in
    // any case.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)fetch_most_bytes);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    // Keeps libcurl from using signals for its timeouts, which would reach the whole program.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // libcurl writes here during the transfer, so the buffer has to outlive curl_easy_perform.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, take_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, show_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, progress ? 0L : 1L);
    curl_slist *headers = nullptr;
    // Room for a full stored value and the header's name: "If-Modified-Since: " takes 19 of the 32
    // extra bytes.
    char line[fetch_text_size + 32];
    if (ask.etag && ask.etag[0]) {
        snprintf(line, sizeof line, "If-None-Match: %s", ask.etag);
        // The list keeps its own copy, so `line` can be used again for the next header.
        headers = curl_slist_append(headers, line);
    }
    if (ask.modified && ask.modified[0]) {
        snprintf(line, sizeof line, "If-Modified-Since: %s", ask.modified);
        headers = curl_slist_append(headers, line);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer->status);
    long redirects = 0;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
    answer->redirects = (int)redirects;
    char *final_url = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &final_url);
    // libcurl owns the string and frees it with the handle, so it is copied before the cleanup.
    snprintf(answer->final_url, sizeof answer->final_url, "%s", final_url ? final_url : ask.url);
    if (code != CURLE_OK)
        say_fault(curl, code, t, detail, ask.no_byte_seconds);
    // The handle only points to the list, which therefore has to last until the transfer is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // This tells of the transfer, not of the HTTP status: a 404 or a 304 that came whole also
    // gives 1, so callers must look at `status`.
    return code == CURLE_OK;
}

// Only the body is released; the status, validators and reason stay readable. A second call does
// no harm, as the pointer is null by then.
void fetch_free(fetch_answer *answer)
{
    free(answer->body);
    answer->body = nullptr;
    answer->size = 0;
}

int fetch_host(const char *url, char *out, int size)
{
    CURLU *u = curl_url();
    char *host = nullptr, *port = nullptr;
    // The chain stops at the first failure and leaves `out` untouched. CURLU_DEFAULT_PORT supplies
    // the scheme's port when the address has none, so an https address gives 443.
    int ok = u && curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
             curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
             curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
    if (ok)
        snprintf(out, size, "%s:%s", host, port);
    // Reached on success and failure alike; whatever was not obtained is still null, which these
    // calls accept.
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(u);
    return ok;
}
