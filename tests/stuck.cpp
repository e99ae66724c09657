// A computation that does not come back, for the terminal checks of the
// signals that end the program: linked into a copy of the program, with
// the linker's --wrap, so that the orbit model hangs, at full speed, from
// the moment a file named "stuck" is in the current folder.  Never part of
// the program itself.
#include <unistd.h>

extern "C" void __real__Z9propagated(double tsince);

extern "C" void __wrap__Z9propagated(double tsince)
{
    if (access("stuck", F_OK) == 0)
        for (volatile unsigned long spin = 0;; spin = spin + 1)
            ;
    __real__Z9propagated(tsince);
}
