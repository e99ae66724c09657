// How a satellite's name goes into the records written for scripts (the
// pass list as CSV or JSON, the events' environment and datagrams): without
// the table's padding, and quoted as each format quotes.
#pragma once

// The name without the blanks the list pads it with, into `out` (of
// `size` bytes, cut to fit); returns `out`.
const char *plain_name(const char *name, char *out, int size);
// `text` as a JSON string, quotes included, with '"', '\' and control
// bytes escaped, into `out`; returns `out` (cut at a whole escape).
const char *json_string(const char *text, char *out, int size);
// `text` as a CSV field: as it is, or between quotes with each quote
// doubled when it holds a comma, a quote or a line end; returns `out`.
const char *csv_field(const char *text, char *out, int size);
