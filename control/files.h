// Files the program writes, written whole: to a temporary file in the same
// folder, flushed to the disk, then renamed over the old one, so that a
// reader (a tracker re-reading its element files) sees the old file or the
// new one, never half of one, and a crash leaves the old file.  Here,
// below the console, because the radio's offsets are written so too.
#pragma once

#include <cstddef>

constexpr int files_why_size = 4096 + 128;   // a path and what went wrong

// Makes the folder and those above it, as mkdir -p does (mode 0700 for
// those it makes).  1 when it is there.
int make_folders(const char *path);
// Writes `size` bytes of `data` as the file `path`, whole.  "" when it is
// written, else what went wrong (in a buffer of its own, until the next
// call).
const char *write_whole(const char *path, const void *data, size_t size);
// Writes all `n` bytes of `data` to descriptor fd, again after a signal's
// interruption; 0 when a write fails.
int put_all(int fd, const void *data, size_t n);
