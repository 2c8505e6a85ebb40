#include "FloorPlanDecode.h"

#include "DecoderBytes.h"
#include "DecoderInput.h"
#include "PictureHeader.h"
#include "PlanFit.h"
#include "AreaScaling.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <string_view>

namespace {

constexpr qint64 MaxSide = 16384;
constexpr qint64 MemoryLimit = qint64(FloorPlanMemoryLimitMiB) << 20;
// libjpeg, which most encoders are, writes a progressive JPEG in 6 scans
// (grey), 10 (colour) or 18 (CMYK). The decoder walks every block of a
// component once a scan, so a file of thousands of tiny scans keeps it busy
// for minutes; 100 scans, over five times what an encoder writes, cost a
// 4096 x 4096 picture about 2 s on a busy 2-core machine.
constexpr int MaxScans = 100;
constexpr qreal MaxDetailScale = 2;

DecodedFloorPlan refused(const QString &reason)
{
    return {QImage(), QImage(), reason};
}

QString corrupt()
{
    return QString::fromUtf8("檔案已損毀或不完整");
}

QString tooComplex()
{
    return QString::fromUtf8("圖片過於複雜");
}

QByteArray decoderName(picture::Kind kind)
{
    switch (kind) {
    case picture::Kind::Png:
        return "png";
    case picture::Kind::Jpeg:
        return "jpeg";
    case picture::Kind::Bmp:
        return "bmp";
    case picture::Kind::Unknown:
        break;
    }
    return {};
}

// Drawn like the built-in picture, which has no see-through parts: a
// transparent background reads as the white of paper.
QImage opaque(QImage image)
{
    if (!image.hasAlphaChannel())
        return std::move(image).convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}

QSize qSize(picture::Size size)
{
    return {int(size.width), int(size.height)};
}

// The sizes a plan is read at: decoded (a JPEG reduced by `reduction`, in
// the orientation it is stored in), then fitted, with its detail.
struct PlanReading {
    int reduction = 1;
    picture::Size decoded;
    picture::Size fit;
    picture::Size detail;
    bool fits = true; // shown at its natural size, as decoded
};

// The upright picture of `stored` pixels, turned a quarter or not.
picture::Size upright(picture::Size stored, bool turned)
{
    return turned ? picture::Size{stored.height, stored.width} : stored;
}

PlanReading planReading(const picture::Header &header, qreal detailScale)
{
    const picture::Size stored{header.width, header.height};
    const bool turned = header.orientation >= 5; // 5 to 8 turn it a quarter
    const picture::Size natural = upright(stored, turned);
    PlanReading reading;
    reading.fit = picture::fitted(natural);
    reading.detail = picture::detailed(natural, detailScale);
    reading.fits = reading.fit == natural;
    if (header.kind == picture::Kind::Jpeg && !reading.fits)
        reading.reduction = picture::jpegReduction(stored, upright(reading.detail, turned));
    reading.decoded = {stored.width / reading.reduction, stored.height / reading.reduction};
    return reading;
}

// What reading a picture takes at its peak, in bytes: the file (which holds
// the decoder's input too, made in place), the decoder's own buffers (the
// coefficients of a JPEG sent in several scans are kept at full size,
// whatever the reduction) and its copies of the metadata it is given, its
// picture, and then the larger of the two copies made after it: the picture
// turned upright, or made 32 bits a pixel (opaque, or to be fitted); then the
// fitted picture and its detail, each made opaque in a copy.
qint64 memoryNeeded(const picture::Header &header, const PlanReading &reading, const picture::DecoderBytes &input,
                    qint64 fileBytes)
{
    const qint64 pixels = reading.decoded.width * reading.decoded.height;
    const int copyBits = std::max(header.mayBeTurned ? header.decodedBitsPerPixel : 0, header.decodedOpaque ? 0 : 32);
    const qint64 fitted =
        reading.fits ? 0 : (reading.fit.width * reading.fit.height + reading.detail.width * reading.detail.height) * 8;
    return fileBytes + header.decoderBytes + input.copiedBytes + pixels * (header.decodedBitsPerPixel + copyBits) / 8
        + fitted;
}

// The decoded picture fitted, with its detail; `stored` is what the header
// gave. The decoder turns the picture as its own reading of the Exif data
// says: what it gave decides how the plan is fitted.
DecodedFloorPlan fittedPlan(QImage image, picture::Size stored, int reduction, qreal detailScale)
{
    const bool turned = image.size() != QSize(int(stored.width / reduction), int(stored.height / reduction));
    const picture::Size natural = upright(stored, turned);
    const QSize fit = qSize(picture::fitted(natural));
    const QSize detail = qSize(picture::detailed(natural, detailScale));
    QImage sized = image.size() == detail ? std::move(image) : resizedByArea(std::move(image), detail);
    if (detail == fit)
        return {opaque(std::move(sized)), QImage(), QString()};
    QImage shown = resizedByArea(sized, fit);
    return {opaque(std::move(shown)), opaque(std::move(sized)), QString()};
}

} // namespace

qreal FloorPlanDetailScale()
{
    qreal scale = 1;
    for (const QScreen *screen : QGuiApplication::screens())
        scale = std::max(scale, screen->devicePixelRatio());
    return std::min(scale, MaxDetailScale);
}

DecodedFloorPlan DecodeFloorPlan(std::span<char> file, std::chrono::nanoseconds cpuTimeEnd,
                                 const std::atomic<bool> &calledOff, qreal detailScale)
{
    if (file.empty())
        return refused(QString::fromUtf8("檔案是空的"));
    const picture::Header header = picture::readHeader(std::string_view(file.data(), file.size()));
    if (header.kind == picture::Kind::Unknown)
        return refused(QString::fromUtf8("不是圖片檔（可用 PNG、JPEG 或 BMP）"));
    if (!header.sizeRead)
        return refused(corrupt());
    if (header.width == 0 || header.height == 0)
        return refused(QString::fromUtf8("圖片尺寸為零"));
    if (header.width > MaxSide || header.height > MaxSide)
        return refused(QString::fromUtf8("圖片過大（上限 %1 × %1 像素）").arg(MaxSide));
    const picture::DecoderBytes input = picture::keepDecoderBytes(file);
    const PlanReading reading = planReading(header, detailScale);
    const qint64 needed = memoryNeeded(header, reading, input, qint64(file.size()));
    if (needed > MemoryLimit) {
        return refused(QString::fromUtf8("圖片過大（需要 %1 MB 記憶體，上限 %2 MB）")
                           .arg((needed + (1 << 20) - 1) >> 20)
                           .arg(FloorPlanMemoryLimitMiB));
    }
    if (!header.complete)
        return refused(corrupt());
    if (header.scans > MaxScans)
        return refused(tooComplex());
    const QByteArray decoder = decoderName(header.kind);
    if (!QImageReader::supportedImageFormats().contains(decoder)) // a build without that decoder
        return refused(QString::fromUtf8("這一版程式無法讀取 %1 圖片").arg(QString::fromLatin1(decoder.toUpper())));

    DecoderInput device(std::string_view(file.data(), input.size), cpuTimeEnd, calledOff);
    QImageReader reader(&device, decoder);
    reader.setAutoTransform(true); // a photo's orientation as it was taken
    if (reading.reduction > 1) {
        // The decoder reduces by the clip's size over the scaled size, here
        // exactly `reduction`, and then gives that size as it is: the clip
        // leaves off the few pixels at the right and bottom edges that do not
        // make a whole reduced pixel. Both are in the picture's stored
        // orientation; it is turned after.
        const int r = reading.reduction;
        reader.setClipRect(QRect(0, 0, int(reading.decoded.width) * r, int(reading.decoded.height) * r));
        reader.setScaledSize(qSize(reading.decoded));
    }
    QImage image;
    const bool read = reader.read(&image);
    if (device.stopped())
        return refused(tooComplex());
    if (!read || image.isNull())
        return refused(corrupt());
    if (reading.fits)
        return {opaque(std::move(image)), QImage(), QString()};
    return fittedPlan(std::move(image), {header.width, header.height}, reading.reduction, detailScale);
}
