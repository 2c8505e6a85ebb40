#include "ProcessEnd.h"

#include <windows.h>

#include <cstdio>

void EndProcessNow()
{
    // Not ExitProcess: that runs the libraries' detach routines after the
    // other threads are stopped, and one of them may wait on a lock that a
    // stopped thread held (the heap's, the loader's).
    TerminateProcess(GetCurrentProcess(), 0);
    for (;;)
        Sleep(INFINITE); // the process ends while this thread waits
}

int EndProgram(int status)
{
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), UINT(status));
    for (;;)
        Sleep(INFINITE);
}
