/*
 * Reads the thread's processor clock, falling back on the steady clock if that call fails.
 */
#include "ThreadCpuTime.h"

#include <time.h>

std::chrono::nanoseconds ThisThreadCpuTime()
{
    timespec time{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time) != 0)
        return std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}
