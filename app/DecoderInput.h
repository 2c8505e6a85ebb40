#pragma once

#include <QIODevice>

#include <atomic>
#include <chrono>
#include <string_view>

// What a picture decoder reads: the bytes it is given, read where they are
// (no copy is made). A decoder that works on past its share of processor
// time, or whose reading is called off, gets a read error at its next read,
// and `stopped()` says so: a decoder that still finishes after that (the
// JPEG one fills the rest with grey) has not read the picture. The time is
// that of the thread that reads, the one decoding: a process stopped or kept
// waiting for the processor loses none of it.
class DecoderInput : public QIODevice {
public:
    // Stopped once the reading thread's processor time (ThisThreadCpuTime)
    // reaches `cpuTimeEnd`.
    DecoderInput(std::string_view bytes, std::chrono::nanoseconds cpuTimeEnd, const std::atomic<bool> &calledOff);

    bool isSequential() const override { return false; }
    qint64 size() const override { return qint64(m_bytes.size()); }
    bool stopped() const { return m_stopped; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    bool pastItsTime();

    std::string_view m_bytes;
    std::chrono::nanoseconds m_cpuTimeEnd;
    // A thread's processor time takes a system call to read (4 µs on a busy
    // virtual machine), against a few nanoseconds for the clock, and some
    // decoders read a few bytes at a time: it is read again only once the
    // clock, which runs at least as fast, has moved on by a few milliseconds.
    std::chrono::steady_clock::time_point m_nextLook;
    const std::atomic<bool> &m_calledOff;
    bool m_stopped = false;
};
