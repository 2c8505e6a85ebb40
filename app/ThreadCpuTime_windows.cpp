/*
 * Adds the thread's kernel and user times, or falls back on the steady clock when the query fails.
 */
#include "ThreadCpuTime.h"

#include <windows.h>

namespace {

// A FILETIME counts units of 100 ns.
std::chrono::nanoseconds fromFileTime(const FILETIME &time)
{
    // The high half is widened first; a 32-bit value cannot be shifted by 32.
    const ULONGLONG units = ULONGLONG(time.dwHighDateTime) << 32 | time.dwLowDateTime;
    return std::chrono::nanoseconds(units * 100);
}

} // namespace

std::chrono::nanoseconds ThisThreadCpuTime()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return std::chrono::steady_clock::now().time_since_epoch();
    return fromFileTime(kernel) + fromFileTime(user);
}
