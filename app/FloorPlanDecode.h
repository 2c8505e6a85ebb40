#pragma once

#include <QImage>
#include <QString>

#include <atomic>
#include <chrono>
#include <span>

// A floor plan's file, already in memory, made into the picture shown, within
// bounded memory and processor time: a picture wider or taller than 16384
// pixels, one whose reading would take more than FloorPlanMemoryLimitMiB at
// once (the file, the decoder's buffers, the picture and its copies), a file
// cut short or with a part that runs past its end, or a JPEG of more scans
// than any encoder writes, is refused from its bytes before the decoder
// starts; metadata that does not shape the picture is never given to the
// decoder; a decoder still at work when the thread's processor time reaches
// `cpuTimeEnd` (ThisThreadCpuTime) is stopped.
struct DecodedFloorPlan {
    QImage picture; // opaque, at its natural size, turned upright; null when refused
    QString reason; // why it is refused; empty otherwise
};

// All that reading a picture takes at once: with the program's own 35 MiB or
// so, the process stays well below 512 MiB whatever the file. The decoders'
// own bound (QImageReader::setAllocationLimit) is set to it as well.
inline constexpr int FloorPlanMemoryLimitMiB = 256;

// `file` is the whole file; its bytes are moved about (the decoder's input is
// made in place), so it is not the file any more afterwards.
DecodedFloorPlan DecodeFloorPlan(std::span<char> file, std::chrono::nanoseconds cpuTimeEnd,
                                 const std::atomic<bool> &calledOff);
