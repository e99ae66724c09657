/*
 * Turns the data folder's sources.dat into an array of checked sources. read_sources takes the
 * file line by line; read_line splits a line and has name_fault and url_fault judge its parts,
 * while the checks that need the earlier lines, duplicates and room, stay in read_sources. A bad
 * line is counted and passed over, so the lines after it still count. present_sources runs the
 * same reading silently, then keeps the sources of one kind whose file is there.
 */
#include "console/inputs/sources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "console/inputs/folder.h"

constexpr int line_size = source_name_size + source_url_size + 64;

static const struct {
    const char *word;
    source_kind kind;
} kinds[] = {{"elements", source_elements}, {"transponders", source_transponders}};

// The program's own files of the data folder, never a download's.
static const char *const own_files[] = {"sat-id.dat", "sources.dat"};

// What is wrong with a file name, "" when nothing is.
static const char *name_fault(const char *name)
{
    // The first fault found is the one told. The reasons are worded to follow "names a file that".
    if (strchr(name, '/'))
        return "has a slash: a file of the data folder is named alone";
    if (strstr(name, ".."))
        return "has \"..\"";
    if (name[0] == '.')
        return "starts with a dot (the temporary files' mark)";
    for (const char *own : own_files)
        if (strcmp(name, own) == 0)
            return "is one of the program's own files";
    return "";
}

static const char *url_fault(const char *url)
{
    if (strncmp(url, "https://", 8) != 0 && strncmp(url, "http://", 7) != 0)
        return "is no http:// or https:// address";
    return "";
}

// One line: 1 and the source in *s, 0 for a blank or comment line, -1 for
// a bad one (*why says why).
static int read_line(char *line, source *s, const char **why)
{
    // The cut falls at the first '#' wherever it stands, so an address keeps nothing from a '#'
    // on.
    line[strcspn(line, "#")] = '\0';
    char kind[32] = "", extra[2] = "";
    // Each width is one less than its buffer. A word too long spills into the next field: of a
    // 130-character file name, 3 characters land in url and the address in extra, so n is 4 and
    // the line is refused, not cut.
    int n = sscanf(line, "%31s %127s %1023s %1s", kind, s->file, s->url, extra);
    if (n <= 0)
        return 0;
    if (n < 3) {
        *why = "is not KIND FILE URL";
        return -1;
    }
    if (n > 3) {
        *why = "has more than KIND FILE URL (a blank in the address is written %20)";
        return -1;
    }
    int k = 0;
    while (k < (int)(sizeof kinds / sizeof kinds[0]) && strcmp(kind, kinds[k].word) != 0)
        k++;
    if (k == (int)(sizeof kinds / sizeof kinds[0])) {
        *why = "starts with no kind: elements or transponders";
        return -1;
    }
    s->kind = kinds[k].kind;
    // Static because *why still points here after the return; the next bad name or address
    // overwrites it.
    static char said[96];
    const char *wrong = name_fault(s->file);
    if (wrong[0]) {
        snprintf(said, sizeof said, "names a file that %s", wrong);
        *why = said;
        return -1;
    }
    wrong = url_fault(s->url);
    if (wrong[0]) {
        snprintf(said, sizeof said, "gives an address that %s", wrong);
        *why = said;
        return -1;
    }
    return 1;
}

int read_sources(source *out, int *bad, int say)
{
    *bad = 0;
    char path[path_size];
    FILE *f = data_file("sources.dat", path, sizeof path) ? fopen(path, "r") : nullptr;
    if (!f)
        return -1;
    char line[line_size];
    int count = 0, number = 0;
    while (fgets(line, sizeof line, f)) {
        number++;
        const char *why = "";
        size_t length = strlen(line);
        int status;
        source s = {};
        // No line end in the buffer means a line cut by fgets, unless the file ended there. The
        // rest is read away so that it isn't taken for a line of its own and the numbering holds.
        if (length > 0 && line[length - 1] != '\n' && !feof(f)) {
            int c;
            while ((c = getc(f)) != EOF && c != '\n')
                ;
            why = "is too long";
            status = -1;
        } else {
            status = read_line(line, &s, &why);
        }
        // Only accepted lines are compared, of either kind: a name on a refused line remains free.
        for (int k = 0; status > 0 && k < count; k++)
            if (strcmp(out[k].file, s.file) == 0) {
                why = "names a file that a line before names: one source a file";
                status = -1;
            }
        // Tested before the store, so `out` never gets more than most_sources; the message spells
        // out the 32 and must change with it.
        if (status > 0 && count == most_sources) {
            why = "is one source more than the 32 read";
            status = -1;
        }
        if (status < 0) {
            ++*bad;
            if (say)
                fprintf(stderr, "birdwatch: line %d of %s %s\n", number, path, why);
        } else if (status > 0) {
            out[count++] = s;
        }
    }
    fclose(f);
    return count;
}

int present_sources(source_kind kind, source *out, int room)
{
    source all[most_sources];
    int bad;
    int n = read_sources(all, &bad, 0);
    int kept = 0;
    for (int k = 0; k < n && kept < room; k++) {
        char path[path_size];
        struct stat st;
        // stat follows links, so a link to a regular file counts as present.
        if (all[k].kind == kind && data_file(all[k].file, path, sizeof path) && stat(path, &st) == 0 &&
            S_ISREG(st.st_mode))
            out[kept++] = all[k];
    }
    // With n at -1 the loop never ran; a missing list stays distinct from 0, none present.
    return n < 0 ? -1 : kept;
}
