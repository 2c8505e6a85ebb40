#include "FloorPlanReading.h"

#include <QDeadlineTimer>

#include <utility>

FloorPlanReading::FloorPlanReading(Read read) : m_read(std::move(read))
{
}

bool FloorPlanReading::begin()
{
    start();
    // Without a thread, start() only warns (and on Windows, calls it finished).
    return isRunning() || m_ran;
}

bool FloorPlanReading::endedWithin(std::chrono::milliseconds limit)
{
    // wait() returns once the thread has let go of everything of Qt's that it
    // holds (its thread data, its event dispatcher), and orders what it
    // wrote before what this thread reads next.
    return wait(limit == limit.max() ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(limit));
}

FloorPlanFile FloorPlanReading::take()
{
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return std::move(m_result);
}

void FloorPlanReading::run()
{
    m_ran = true;
    // No exception leaves the thread, which would end the program: the
    // taker gets it instead.
    try {
        m_result = m_read(m_calledOff);
    } catch (...) {
        m_error = std::current_exception();
    }
}
