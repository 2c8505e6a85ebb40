#pragma once

#include <QImage>
#include <QString>

// The operator's own floor plan: floorplan.png, floorplan.jpg or
// floorplan.bmp beside the executable (looked for in that order, the first
// found is used), shown in place of the built-in picture.
struct FloorPlanFile {
    QImage picture; // opaque, at its natural size, turned upright; null when not used
    QString error;  // why a file that is there cannot be used; empty otherwise
};

// Reads the floor plan in `folder`. No file there gives neither picture nor
// error. Only a regular file is read (a pipe would never end), within bounded
// memory: a picture wider or taller than 16384 pixels, or one that would take
// more than 128 MB decoded, is refused from its header. Nothing is written.
FloorPlanFile ReadFloorPlanFile(const QString &folder);

// At start-up the file is read while the window is being built and shown.
// StartReadingFloorPlanFile begins reading the file beside the executable on
// a thread of its own; FloorPlanFileBeingRead says whether such a reading is
// waiting to be taken; TakeFloorPlanFile waits for it and returns it, or,
// when none was begun, reads the file there and then. All three are called
// from the GUI thread.
void StartReadingFloorPlanFile();
bool FloorPlanFileBeingRead();
FloorPlanFile TakeFloorPlanFile();
