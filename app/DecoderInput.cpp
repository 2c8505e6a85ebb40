#include "DecoderInput.h"

#include <algorithm>
#include <cstring>

DecoderInput::DecoderInput(std::vector<std::string_view> parts, QDeadlineTimer deadline,
                           const std::atomic<bool> &calledOff)
    : m_parts(std::move(parts))
    , m_deadline(deadline)
    , m_calledOff(calledOff)
{
    for (std::string_view part : m_parts) {
        m_starts.push_back(m_size);
        m_size += qint64(part.size());
    }
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 DecoderInput::readData(char *data, qint64 maxSize)
{
    if (m_stopped || m_deadline.hasExpired() || m_calledOff.load(std::memory_order_relaxed)) {
        m_stopped = true;
        return -1;
    }
    qint64 at = pos();
    qint64 done = 0;
    // The part holding `at`: the last one that starts at or before it.
    auto part = std::size_t(std::upper_bound(m_starts.begin(), m_starts.end(), at) - m_starts.begin());
    while (done < maxSize && part > 0 && part <= m_parts.size()) {
        const std::string_view bytes = m_parts[part - 1];
        const qint64 offset = at - m_starts[part - 1];
        const qint64 n = std::min(maxSize - done, qint64(bytes.size()) - offset);
        if (n > 0) {
            std::memcpy(data + done, bytes.data() + offset, std::size_t(n));
            done += n;
            at += n;
        }
        ++part;
    }
    return done;
}
