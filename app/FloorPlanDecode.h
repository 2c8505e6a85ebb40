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
//
// A plan larger than the picture area at the window's designed size is
// fitted to it (picture/PlanFit.h) by area, each shown pixel the average of
// the plan it covers; a JPEG is decoded at the largest reduction that still
// gives every pixel needed, and the memory bound counts that reading, so a
// picture too large to decode whole is shown all the same when its reduced
// reading keeps within the bound.
struct DecodedFloorPlan {
    QImage picture; // opaque, turned upright, fitted to the picture area; null when refused
    // The fitted plan with more pixels for a display scaled above 100 %: at
    // the detail scale, or at the plan's own size where it has fewer pixels
    // than that; null when the plan fits, or at a scale of 1.
    QImage detail;
    QString reason; // why it is refused; empty otherwise
};

// All that reading a picture takes at once: with the program's own 35 MiB or
// so, the process stays well below 512 MiB whatever the file. The decoders'
// own bound (QImageReader::setAllocationLimit) is set to it as well.
inline constexpr int FloorPlanMemoryLimitMiB = 256;

// The scale a large plan's detail is made for: that of the most finely
// scaled screen when the reading begins, at most 2 (a plan's detail then
// takes at most 1122 × 812 pixels, 3.6 MB; a finer display enlarges it by
// area). Read on the GUI thread; 1 without screens.
qreal FloorPlanDetailScale();

// `file` is the whole file; its bytes are moved about (the decoder's input is
// made in place), so it is not the file any more afterwards.
DecodedFloorPlan DecodeFloorPlan(std::span<char> file, std::chrono::nanoseconds cpuTimeEnd,
                                 const std::atomic<bool> &calledOff, qreal detailScale = 1);
