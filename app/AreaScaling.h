#pragma once

#include <QImage>
#include <QRect>

// `part` of `image` enlarged (or reduced) by `factor`, each new pixel the
// average of the picture it covers, weighted by how much of each old pixel it
// covers. A line one pixel wide keeps the same weight wherever it falls: at
// 125 % every line becomes one dark pixel and a quarter of a grey one, where
// copying the nearest pixel would make some lines one pixel wide and others
// two. At a whole factor each old pixel becomes a sharp block.
//
// The result is factor × the part's size, rounded up, in RGB32 (or
// ARGB32_Premultiplied when the image has an alpha channel); a pixel at the
// right or bottom edge that the part covers only in part is the average of
// what it covers.
QImage scaledByArea(const QImage &image, const QRect &part, qreal factor);

// `image` made exactly `size` by area, each side by its own factor: a plan
// reduced to the size it is shown at. In RGB32, or ARGB32_Premultiplied when
// the image has an alpha channel; taken by value, so an image of 32 bits a
// pixel is converted in place rather than copied.
QImage resizedByArea(QImage image, QSize size);
