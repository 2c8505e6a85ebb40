#pragma once

#include <QDeadlineTimer>
#include <QIODevice>

#include <atomic>
#include <string_view>
#include <vector>

// What a picture decoder reads: parts of a file already in memory, one after
// the other, read where they are (no copy of the file is made). A decoder
// that works on past its time, or whose reading is called off, gets a read
// error at its next read, and `stopped()` says so: a decoder that still
// finishes after that (the JPEG one fills the rest with grey) has not read
// the picture.
class DecoderInput : public QIODevice {
public:
    DecoderInput(std::vector<std::string_view> parts, QDeadlineTimer deadline, const std::atomic<bool> &calledOff);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool stopped() const { return m_stopped; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::vector<std::string_view> m_parts;
    std::vector<qint64> m_starts; // where each part starts in what the decoder reads
    qint64 m_size = 0;
    QDeadlineTimer m_deadline;
    const std::atomic<bool> &m_calledOff;
    bool m_stopped = false;
};
