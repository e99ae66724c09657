// Control of the scripted terminal backend used by tests and benchmarks.
#pragma once

// After `after_polls` keyboard polls that find nothing, each later poll finds
// the next of the `n` codes (the array must outlive the script).
void script_keys(const int *codes, int n, long after_polls);
long script_polls(void);   // polls since the script was set
long script_waits(void);   // timed waits since then, which find no key
long script_waited_ms(void);   // their total length
int script_cursor(void);   // the cursor shape last set
// The size the terminal says it has (80 by 25 until a test sets another).
void script_size(int cols, int rows);
// Whether the terminal takes UTF-8 (not until a test says so).
void script_unicode(int on);
long script_bells(void);   // bells rung since the start
// When on, the backend writes its cursor changes and its closing to stderr.
void script_trace(int on);
void script_reset(void);   // back to the state at start: no script, 80 by 25, not UTF-8, nothing counted
