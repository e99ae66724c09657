// One download over HTTP or HTTPS, with libcurl: the only code that knows
// it (as link knows sockets).  The body comes into memory, so that it can
// be checked before anything on the disk is replaced.
#pragma once

#include <cstddef>

constexpr int fetch_text_size = 512;                   // an ETag, a date, an address, a reason
constexpr size_t fetch_most_bytes = (size_t)32 << 20;  // a body larger is refused
constexpr int fetch_most_redirects = 5;

// What is asked: the address, and what the last answer said of the file
// kept ("" for none: no conditional request).
struct fetch_ask {
    const char *url;
    const char *etag;       // sent back as If-None-Match
    const char *modified;   // Last-Modified, sent back as If-Modified-Since
    long no_byte_seconds;   // the transfer ends when no byte came for so long
};

// What came back.  `status` is the HTTP status of the last answer, 0 when
// none came (then `why` says what went wrong: the host unknown, the
// connection refused, the certificate not trusted, a timeout...).  A body
// that did not come whole (cut short, stalled, over the limit) also leaves
// `why`, with the status it came with.
struct fetch_answer {
    long status;
    char *body;     // `size` bytes and a NUL; nullptr when there is none (free with fetch_free)
    size_t size;
    int offline;    // no answer at all because the host was not reached or known
    int redirects;
    char final_url[fetch_text_size];   // the address that answered, after redirects
    char etag[fetch_text_size];
    char modified[fetch_text_size];
    char why[fetch_text_size];         // "" when the transfer went well
};

// Called as the body comes (and while it does not), with the bytes so far.
typedef void (*fetch_progress)(size_t bytes);

// Downloads `ask.url`: https with its certificate checked, and redirects
// followed (at most fetch_most_redirects, never from https to http).
// Returns 1 when an answer came whole, else 0.
int fetch(const fetch_ask &ask, fetch_answer *answer, fetch_progress progress);
void fetch_free(fetch_answer *answer);
// The host and port of an address ("celestrak.org:443"), in `out`; 0 when
// the address does not read as one.
int fetch_host(const char *url, char *out, int size);
