#include "console/inputs/folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/inputs/report.h"

char data_folder[folder_size];

static const char list_name[] = "sat-id.dat";

static int given;   // --folder set data_folder

int take_folder(const char *value)
{
    if (!value[0] || strlen(value) >= sizeof data_folder)
        return 0;
    strcpy(data_folder, value);
    given = 1;
    return 1;
}

void forget_folder(void)
{
    data_folder[0] = '\0';
    given = 0;
}

static int is_file(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

// The program's folder under a base directory: $VARIABLE/birdwatch, or
// ~/FALLBACK/birdwatch when the variable is unset, empty or not an
// absolute path (the base directory rules ignore a relative one); the home
// folder from $HOME, else the password file.
static void base_folder(const char *variable, const char *fallback, char *out, int size)
{
    const char *base = getenv(variable);
    if (base && base[0] == '/') {
        snprintf(out, size, "%s/birdwatch", base);
        return;
    }
    const char *home = getenv("HOME");
    if (!home || !home[0]) {
        const passwd *pw = getpwuid(getuid());
        home = pw && pw->pw_dir ? pw->pw_dir : "";
    }
    snprintf(out, size, "%s/%s/birdwatch", strcmp(home, "/") == 0 ? "" : home, fallback);
}

static void config_folder(char *out, int size)
{
    base_folder("XDG_CONFIG_HOME", ".config", out, size);
}

void state_folder(char *out, int size)
{
    base_folder("XDG_STATE_HOME", ".local/state", out, size);
}

const char *settings_path(char *path, int size)
{
    char folder[folder_size];
    config_folder(folder, sizeof folder);
    int n = snprintf(path, size, "%s/birdwatch.conf", folder);
    return n >= 0 && n < size ? path : nullptr;
}

int choose_folder(void)
{
    if (given)
        return 0;
    if (is_file(list_name)) {
        strcpy(data_folder, ".");
        return 0;
    }
    config_folder(data_folder, sizeof data_folder);
    char path[path_size];
    struct stat st;
    if (data_file(list_name, path, sizeof path)) {
        if (stat(path, &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return 0;
        } else if (errno != ENOENT) {
            // The folder is there but cannot be looked into (its permissions,
            // a file or a loop of links on the way): not a folder without
            // the list.
            fprintf(stderr, "birdwatch: the folder %s cannot be read (%s)\n", data_folder, strerror(errno));
            return 1;
        }
    }
    fprintf(stderr, "birdwatch: no %s in the current folder or in %s\n", list_name, data_folder);
    return 1;
}

void report_folder(void)
{
    if (strcmp(data_folder, ".") == 0)
        return;
    char shown[report_width];
    report_line("Satellites and element sets from %s", printable(data_folder, shown, sizeof shown));
}

const char *data_file(const char *name, char *path, int size)
{
    int n = strcmp(data_folder, ".") == 0 ? snprintf(path, size, "%s", name)
                                          : snprintf(path, size, "%s/%s", data_folder, name);
    return n >= 0 && n < size ? path : nullptr;
}

const char *find_file(const char *name, char *path, int size)
{
    if (strchr(name, '/') || !data_folder[0] || is_file(name)) {
        if (strlen(name) >= (size_t)size)
            return nullptr;
        return strcpy(path, name);
    }
    return data_file(name, path, size);
}

void folder_reset(void)
{
    forget_folder();
    memset(data_folder, 0, sizeof data_folder);
}
