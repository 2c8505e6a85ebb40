/*
 * Serves a decoder's reads from memory, checking before each one whether to stop.
 */
#include "DecoderInput.h"

#include "ThreadCpuTime.h"

#include <algorithm>
#include <cstring>

DecoderInput::DecoderInput(std::string_view bytes, std::chrono::nanoseconds cpuTimeEnd,
                           const std::atomic<bool> &calledOff)
    : m_bytes(bytes)
    , m_cpuTimeEnd(cpuTimeEnd)
    , m_calledOff(calledOff)
{
    // Unbuffered, so that the decoder's reads come to readData and its checks instead of being met
    // from a buffer filled ahead.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool DecoderInput::pastItsTime()
{
    using namespace std::chrono;
    const steady_clock::time_point now = steady_clock::now();
    if (now < m_nextLook)
        return false; // at most that much processor time since the last look
    m_nextLook = now + milliseconds(5);
    return ThisThreadCpuTime() >= m_cpuTimeEnd;
}

qint64 DecoderInput::readData(char *data, qint64 maxSize)
{
    if (m_stopped || m_calledOff.load(std::memory_order_relaxed) || pastItsTime()) {
        // Stopping is final: later reads fail without another look at the flag or the time.
        m_stopped = true;
        return -1;
    }
    const qint64 at = pos();
    // With 10 bytes, position 8 and maxSize 4, this gives 2; at the end, 0.
    const qint64 n = std::clamp(size() - at, qint64(0), maxSize);
    if (n > 0)
        std::memcpy(data, m_bytes.data() + at, std::size_t(n));
    return n;
}
