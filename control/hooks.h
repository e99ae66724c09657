// The program run at each event of a pass (--on-event): one program named
// by the operator, started without a shell and without arguments, with the
// event's facts in its environment.  Each runs in a session of its own, its
// standard input, output and error on /dev/null and no other descriptor of
// ours open; its process group is killed 60 s after it started; at most
// four run at once.  Nothing here waits: the frame starts a program and
// looks after the ones that run.
#pragma once

constexpr int hooks_at_once = 4;       // programs running at a time; events beyond are dropped
constexpr long hook_life_ms = 60000;   // a program's group is killed this long after its start

// The taker of --on-event: the program, a path, or a name looked up in
// PATH; 0 when it names no file that can be run.
int take_on_event(const char *value);
// Whether --on-event was given.
int hooks_used(void);
// Starts the program with `vars` ("NAME=value" texts, `count` of them)
// added to the environment of ours (replacing those of the same names):
// 1 when it started, 0 when hooks_at_once already run (the event dropped),
// -1 when it could not start.
int hook_run(const char *const *vars, int count);
// Once a frame: notes the programs that ended and kills the process group
// of each that has run for hook_life_ms (`now_ms`: monotonic).
void hooks_tick(long now_ms);
// Programs running now.
int hooks_running(void);
// Kills what is left of every program's group, at the end.
void hooks_close(void);

void hooks_reset(void);   // kills what runs, back to the state at start, for tests
