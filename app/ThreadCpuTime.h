#pragma once

#include <chrono>

// The processor time the calling thread has used since it started: what a
// decode costs, unlike the clock, which also runs while the process is
// stopped, waits for the disk or for other programs to get the processor.
// Where the system cannot say, the monotonic clock stands in (it never runs
// slower than the thread's time).
std::chrono::nanoseconds ThisThreadCpuTime();
