#pragma once

// The floor plans the benchmarks put beside the program, made in memory:
// bench_floorplan's kinds, and the phone photo bench_fitcost reads.

#include "PictureFileKit.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <random>
#include <string>

// A floor plan as a drawing program exports it: walls, doors and hatched
// areas in black on white. Or a photo: every pixel different.
inline QImage makePicture(const std::string &kind)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    if (kind == "photo") {
        std::mt19937 random(1);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = int(random() % 48);
                line[x] = qRgb((x / 8 + noise) & 255, (y / 5 + noise) & 255, (160 + noise) & 255);
            }
        }
        return image;
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 6));
    for (int x = 40; x <= 1880; x += 230)
        painter.drawLine(x, 40, x, 1040);
    for (int y = 40; y <= 1040; y += 200)
        painter.drawLine(40, y, 1880, y);
    painter.setPen(QPen(Qt::white, 8));
    for (int x = 40; x < 1880; x += 230) {
        for (int y = 40; y < 1040; y += 200)
            painter.drawLine(x + 90, y, x + 140, y); // doorways
    }
    painter.setPen(QPen(Qt::black, 1));
    for (int room = 0; room < 8; ++room) {
        const QRect area(40 + 230 * room + 5, 40 + 200 * (room % 5) + 5, 220, 190);
        painter.save();
        painter.setClipRect(area);
        for (int d = -area.height(); d < area.width(); d += 9)
            painter.drawLine(area.left() + d, area.bottom(), area.left() + d + area.height(), area.top());
        painter.restore();
    }
    return image;
}

// A photo of `size` as a phone takes it: light falling off across the room,
// edges of things every few dozen pixels, and the sensor's noise, saved at
// the quality phones use (92): 3.2 MB for 12 megapixels, about 2 bits a pixel.
inline QImage photo(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    std::mt19937 random(1);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random() % 13) - 6;
            const int light = 160 - x / 64 - y / 48;
            const int edge = ((x / 37) ^ (y / 29)) % 3 * 24;
            line[x] = qRgb(std::clamp(light + edge + noise, 0, 255), std::clamp(light - 20 + edge / 2 + noise, 0, 255),
                           std::clamp(light - 50 + noise, 0, 255));
        }
    }
    return image;
}

// The file for `kind`, made here.
inline QByteArray makeFloorPlanFile(const std::string &kind)
{
    if (kind == "plan" || kind == "photo")
        return encoded(makePicture(kind), "png");
    if (kind == "phone-photo")
        return turnedJpeg(photo({4032, 3024}), 92);
    if (kind == "scan")
        return encoded(makePicture("plan").scaled(4960, 3508), "png");
    if (kind == "text-bomb") {
        QImage small(8, 8, QImage::Format_RGB32);
        small.fill(Qt::white);
        const QByteArray packed = qCompress(QByteArray(7600000, 'A'), 9).mid(4); // without Qt's length prefix
        QByteArray chunks;
        for (int i = 0; i < 50; ++i)
            chunks += pngChunk("zTXt", "Comment" + QByteArray::number(i) + QByteArray(2, '\0') + packed);
        return withChunks(encoded(small, "png"), chunks);
    }
    if (kind == "scan-bomb") {
        QImage grey(4096, 4096, QImage::Format_Grayscale8);
        grey.fill(128);
        return withScans(progressiveJpeg(grey), 20000);
    }
    if (kind == "near-limit-png")
        return encoded(makePicture("plan").scaled(7800, 7800), "png");
    if (kind == "overrun-png")
        return handMadePng(1920, 1080, 8, 2, {}).left(33) + bigEndian(0x7FFFFFFF) + QByteArray("tEXtTitle\0Map", 13);
    constexpr qsizetype LargestFile = qsizetype(128) << 20;
    if (kind == "marker-pairs-jpeg") {
        const QByteArray jpeg = encoded(makePicture("plan").scaled(64, 36), "jpeg");
        const QByteArray pair("\xFF\x01\xFF\xFE\0\x02", 6);
        return jpeg.left(2) + pair.repeated((LargestFile - jpeg.size()) / pair.size()) + jpeg.mid(2);
    }
    if (kind == "chunk-pairs-png") {
        const QByteArray png = encoded(makePicture("plan").scaled(64, 36), "png");
        const QByteArray pair = pngChunk("IDAT", {}) + pngChunk("tEXt", {});
        return withChunks(png, {}, pair.repeated((LargestFile - png.size()) / pair.size()));
    }
    if (kind == "alpha-bmp16" || kind == "near-limit-alpha-bmp16")
        return alphaBmp16(kind == "alpha-bmp16" ? 6688 : 5180);
    return progressiveJpeg(makePicture("plan").scaled(5800, 5800));
}
