#include "control/hooks.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "observer/clock.h"

extern char **environ;

constexpr int path_room = 4096;      // bytes of the program's path
constexpr int hooks_kept = 32;       // programs looked after: running, or ended with their group alive
constexpr int environ_room = 512;    // variables of ours passed on; past these the rest is left out
constexpr int vars_room = 16;        // the event's own variables

static char program[path_room];      // "" while --on-event was not given

// A program started: the leader of its own process group, which stays ours
// (a zombie leader keeps the group's id from being reused) until the group
// is killed at its deadline.
struct hook_record {
    pid_t pid;         // 0: a free entry
    long started_ms;   // monotonic
    int ended;         // the leader has exited; not reaped yet
};
static hook_record kept[hooks_kept];

static posix_spawnattr_t attributes;
static posix_spawn_file_actions_t actions;
static int prepared;

// Whether `path` is a regular file that we may run.
static int runnable(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

int take_on_event(const char *value)
{
    if (!value[0])
        return 0;
    if (strchr(value, '/')) {
        if (strlen(value) >= sizeof program || !runnable(value))
            return 0;
        snprintf(program, sizeof program, "%s", value);
        return 1;
    }
    // A bare name: looked up in PATH once, now, as a shell would.
    const char *path = getenv("PATH");
    for (const char *dir = path ? path : ""; *dir;) {
        const char *end = strchr(dir, ':');
        const int n = end ? (int)(end - dir) : (int)strlen(dir);
        char found[path_room];
        if (snprintf(found, sizeof found, "%.*s/%s", n, n ? dir : ".", value) < (int)sizeof found && runnable(found)) {
            snprintf(program, sizeof program, "%s", found);
            return 1;
        }
        dir += n + (end ? 1 : 0);
    }
    return 0;
}

int hooks_used(void)
{
    return program[0] != 0;
}

// The spawn's attributes and file actions, made once: a session of its own,
// every signal at its default with none blocked (we ignore some), the
// standard descriptors on /dev/null and every other closed.
static int prepare(void)
{
    if (prepared)
        return 1;
    if (posix_spawnattr_init(&attributes) != 0)
        return 0;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (posix_spawn_file_actions_init(&actions) != 0)
        return 0;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    prepared = 1;
    return 1;
}

int hooks_running(void)
{
    int n = 0;
    for (const auto &h : kept)
        n += h.pid > 0 && !h.ended;
    return n;
}

// Kills the group of entry h and reaps its leader (killed, it is gone at
// once or within the kernel's next moment: reaped then by hooks_tick).
static void finish(hook_record &h)
{
    kill(-h.pid, SIGKILL);
    if (waitpid(h.pid, nullptr, WNOHANG) == h.pid)
        h.pid = 0;
    else
        h.ended = 1;
}

int hook_run(const char *const *vars, int count)
{
    if (!hooks_used())
        return -1;
    if (hooks_running() >= hooks_at_once)
        return 0;
    // A free entry, else the oldest whose leader has ended, its group ended
    // early to make room.
    hook_record *slot = nullptr;
    for (auto &h : kept)
        if (!h.pid) {
            slot = &h;
            break;
        }
    if (!slot) {
        for (auto &h : kept)
            if (h.ended && (!slot || h.started_ms < slot->started_ms))
                slot = &h;
        if (!slot)
            return 0;
        finish(*slot);
        if (slot->pid)
            return 0;
    }
    if (!prepare())
        return -1;
    // Our environment without the variables the event sets, then the event's.
    static char *env[environ_room + vars_room + 1];
    int n = 0;
    for (char **e = environ; e && *e && n < environ_room; e++) {
        int replaced = 0;
        for (int k = 0; k < count && !replaced; k++) {
            const char *equals = strchr(vars[k], '=');
            const size_t name = equals ? (size_t)(equals - vars[k]) + 1 : strlen(vars[k]);
            replaced = strncmp(*e, vars[k], name) == 0;
        }
        if (!replaced)
            env[n++] = *e;
    }
    for (int k = 0; k < count && k < vars_room; k++)
        env[n++] = const_cast<char *>(vars[k]);
    env[n] = nullptr;
    char *argv[] = {program, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, program, &actions, &attributes, argv, env) != 0)
        return -1;
    *slot = {pid, monotonic_ms(), 0};
    return 1;
}

void hooks_tick(long now_ms)
{
    for (auto &h : kept) {
        if (!h.pid)
            continue;
        if (!h.ended) {
            // Ended, but not reaped: its id keeps the group ours until the
            // deadline.
            siginfo_t info = {};
            const int looked = waitid(P_PID, (id_t)h.pid, &info, WEXITED | WNOHANG | WNOWAIT);
            if (looked == 0 && info.si_pid == h.pid)
                h.ended = 1;
            else if (looked < 0 && errno == ECHILD)
                h.pid = 0;   // not ours any more: nothing to look after
        }
        if (h.pid && now_ms - h.started_ms >= hook_life_ms)
            finish(h);
    }
}

void hooks_close(void)
{
    for (auto &h : kept)
        if (h.pid) {
            kill(-h.pid, SIGKILL);
            waitpid(h.pid, nullptr, 0);
            h.pid = 0;
        }
}

void hooks_reset(void)
{
    hooks_close();
    program[0] = '\0';
}
