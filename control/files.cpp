/*
 * Writes a file through a temporary neighbour and a rename, and makes the folders a path needs.
 * write_whole hands the bytes to put_all but does not call make_folders, so a caller whose folder
 * may be absent calls that first. Its error text sits in one static buffer, so two threads may not
 * use it at once.
 */
#include "control/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr int path_room = 4096 + 64;

int make_folders(const char *path)
{
    char part[path_room];
    snprintf(part, sizeof part, "%s", path);
    // The search starts at the second byte, so a leading slash is no folder of its own: "/a/b"
    // makes "/a", then "/a/b".
    for (char *slash = strchr(part + 1, '/');; slash = strchr(slash + 1, '/')) {
        if (slash)
            *slash = '\0';
        if (part[0] && mkdir(part, 0700) != 0 && errno != EEXIST)
            return 0;
        if (!slash)
            return 1;
        *slash = '/';
    }
}

int put_all(int fd, const void *data, size_t n)
{
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        ssize_t put = write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return 0;
        // A write may take fewer bytes than it was given; the rest goes in the next round.
        p += put;
        n -= (size_t)put;
    }
    return 1;
}

const char *write_whole(const char *path, const void *data, size_t size)
{
    static char why[files_why_size];
    char folder[path_room], temporary[2 * path_room + 32];   // the folder, a dot, the name, a pid
    snprintf(folder, sizeof folder, "%s", path);
    char *slash = strrchr(folder, '/');
    const char *base = slash ? slash + 1 : folder;
    if (slash)
        *slash = '\0';
    else
        strcpy(folder, ".");
    // A dot first: not taken for one of the folder's own files meanwhile.
    snprintf(temporary, sizeof temporary, "%s/.%s.%d", slash && !folder[0] ? "" : folder, base, (int)getpid());
    // The copies above may be cut short, so a path of 4144 bytes (4096 + 64 - 16) or more is
    // refused before anything is opened.
    if (strlen(path) >= sizeof folder - 16) {
        snprintf(why, sizeof why, "cannot write %.64s...: its path is too long", path);
        return why;
    }
    int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        snprintf(why, sizeof why, "cannot write in %s: %s", folder, strerror(errno));
        return why;
    }
    // Whole on the disk before it takes the name.
    int ok = put_all(fd, data, size) && fsync(fd) == 0;
    int error = errno;
    // close stands first in the test so that the descriptor is closed even after a failed write.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary, path) != 0) {
        error = ok ? errno : error;
        unlink(temporary);
        snprintf(why, sizeof why, "cannot write %s: %s", path, strerror(error));
        return why;
    }
    // The rename itself on the disk: the folder's entry.
    int dir = open(slash && !folder[0] ? "/" : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return "";
}
