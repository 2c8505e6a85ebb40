#include "FloorPlanDecode.h"

#include "DecoderBytes.h"
#include "DecoderInput.h"
#include "PictureHeader.h"

#include <QImageReader>
#include <QPainter>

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

DecodedFloorPlan refused(const QString &reason)
{
    return {QImage(), reason};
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

// What reading a picture takes at its peak, in bytes: the file (which holds
// the decoder's input too, made in place), the decoder's own buffers and its
// copies of the metadata it is given, its picture, and then the larger of the
// two copies made after it: the picture turned upright, or made opaque in
// 32 bits.
qint64 memoryNeeded(const picture::Header &header, const picture::DecoderBytes &input, qint64 fileBytes)
{
    const qint64 pixels = header.width * header.height;
    const int copyBits = std::max(header.mayBeTurned ? header.decodedBitsPerPixel : 0, header.decodedOpaque ? 0 : 32);
    return fileBytes + header.decoderBytes + input.copiedBytes + pixels * (header.decodedBitsPerPixel + copyBits) / 8;
}

} // namespace

DecodedFloorPlan DecodeFloorPlan(std::span<char> file, std::chrono::nanoseconds cpuTimeEnd,
                                 const std::atomic<bool> &calledOff)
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
    const qint64 needed = memoryNeeded(header, input, qint64(file.size()));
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
    QImage image;
    const bool read = reader.read(&image);
    if (device.stopped())
        return refused(tooComplex());
    if (!read || image.isNull())
        return refused(corrupt());
    return {opaque(std::move(image)), QString()};
}
