#pragma once

#include "FloorPlanFile.h"

#include <QThread>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>

// A floor plan read on a thread of its own, while the window is built and
// shown. Made, started, asked and taken from one thread (the GUI thread).
// The reading can be called off, and a reading that was never asked about
// may be left running: a read from a file system that does not answer may
// not return for minutes, and nothing is ever waited for beyond a bound.
//
// A QThread, not a thread of the standard library: on Windows, Qt adopts a
// plain thread once it makes a QObject (the decoder's input is one) and
// cleans up after it on a watcher thread of its own, some time after it has
// ended. At the end of the program that clean-up could run into Qt's static
// objects as they were destroyed (std::bad_alloc from a list being torn down,
// on a thread that catches nothing: the program ended with "terminate
// called"). A QThread's own clean-up runs on it, and is done when wait()
// returns.
class FloorPlanReading : private QThread {
public:
    // `read` gets the flag that calls the reading off.
    using Read = std::function<FloorPlanFile(const std::atomic<bool> &calledOff)>;

    explicit FloorPlanReading(Read read);
    // Not while the thread runs: call off and wait for the end first.
    ~FloorPlanReading() override = default;

    // Begins the reading; false when no thread could be had.
    bool begin();

    // Whether the reading, its thread with it, has ended within `limit`: then
    // nothing of it runs any more, not even the thread's own clean-up.
    // milliseconds::max() waits for as long as it takes.
    bool endedWithin(std::chrono::milliseconds limit);
    bool ended() { return endedWithin(std::chrono::milliseconds(0)); }

    // What the reading gave, or the exception that ended it, raised here.
    // Only once it has ended.
    FloorPlanFile take();

    // The decoder stops at its next read of the file.
    void callOff() { m_calledOff = true; }

private:
    void run() override;

    Read m_read;
    std::atomic<bool> m_calledOff = false;
    std::atomic<bool> m_ran = false; // run() has begun
    FloorPlanFile m_result;
    std::exception_ptr m_error;
};
