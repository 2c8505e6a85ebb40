#pragma once

#include "FloorPlanDecode.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>

class QObject;

// The operator's own floor plan: floorplan.png, floorplan.jpg,
// floorplan.jpeg or floorplan.bmp beside the executable, in any letter case
// (FloorPlanName.h: looked for in that order, the first found is used),
// shown in place of the built-in picture.
struct FloorPlanFile {
    QImage picture; // opaque, turned upright, fitted to the picture area (FloorPlanDecode.h); null when not used
    QImage detail;  // the same with more pixels for a display scaled above 100 %; null when none
    QString error;  // why a file that is there cannot be used; empty otherwise
};

// A decoder that has used this much processor time is stopped at its next
// read of the file: five times what the largest picture allowed took on a
// 2-core machine kept busy by other work (12 s), so only a file built to keep
// it busy (a zlib stream that goes on long after the picture's last row, say)
// meets it. The time is the reading thread's own, not the clock's: a machine
// that is suspended, swaps or is busy with other work takes none of it. The
// window answers all the while.
inline constexpr std::chrono::seconds FloorPlanDecodeTimeLimit(60);

// Reads the floor plan in `folder`. No file there gives neither picture nor
// error; a file that looks meant as the plan but has another name gives an
// error that names it. Only a regular file is read (a pipe would never end),
// of at most 128 MB, and made into a picture within bounded memory and
// processor time (FloorPlanDecode.h) counted from the start of the reading,
// with its detail for `detailScale`. Nothing is written.
FloorPlanFile ReadFloorPlanFile(const QString &folder, std::chrono::milliseconds timeLimit = FloorPlanDecodeTimeLimit,
                                qreal detailScale = FloorPlanDetailScale());

// At start-up the file is read while the window is being built and shown.
// StartReadingFloorPlanFile begins reading the file beside the executable on
// a thread of its own; FloorPlanFileBeingRead says whether such a reading is
// waiting to be taken; TakeFloorPlanFile waits for it and returns it, or,
// when none was begun, reads the file there and then. WhenFloorPlanFileRead
// waits for it at most `wait` and hands it to `use` then, or else once it is
// read, while the window goes on answering (unless `context` is gone by
// then). All are called from the GUI thread. A reading still going on when
// the application object goes is called off; one that has not stopped a
// moment later (a read from a file system that does not answer, say) is not
// waited for: the process ends there and then, with exit code 0, before Qt is
// torn down. Nothing is saved at the end, so nothing is lost.
void StartReadingFloorPlanFile();
bool FloorPlanFileBeingRead();
FloorPlanFile TakeFloorPlanFile();
void WhenFloorPlanFileRead(QObject *context, std::chrono::milliseconds wait, std::function<void(FloorPlanFile)> use);
