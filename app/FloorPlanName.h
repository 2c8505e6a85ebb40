#pragma once

#include <QString>

// Which file in a folder is the operator's floor plan. The names are
// floorplan.png, floorplan.jpg, floorplan.jpeg and floorplan.bmp, in any
// letter case (as Windows treats names; Linux tells cases apart, so the
// folder is listed), looked for in that order. Where the folder holds the
// same name in several letter cases, the one all in small letters is taken,
// else the first in character order (capitals before small letters).
//
// Where none of them is there but another file whose name begins with
// "floorplan." is (floorplan.png.png, as renaming with the extension hidden
// gives; floorplan.gif; floorplan.heic, as phones save photos), that file is
// named as one the operator meant as the plan (the first in character order).
struct FloorPlanName {
    QString path;       // the plan to read; empty when there is none
    QString misnamed;   // with no plan: a file that looks meant as one; empty otherwise
};

// Lists `folder` once, without looking at any file but those whose names
// begin with "floorplan.".
FloorPlanName FindFloorPlanName(const QString &folder);
