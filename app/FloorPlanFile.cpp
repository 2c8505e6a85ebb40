#include "FloorPlanFile.h"

#include "PictureHeader.h"
#include "RegularFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <future>
#include <new>
#include <system_error>

namespace {

const char *const FileNames[] = {"floorplan.png", "floorplan.jpg", "floorplan.bmp"};

constexpr qint64 MaxSide = 16384;
constexpr int MemoryLimitMiB = 128;
constexpr qint64 MemoryLimit = qint64(MemoryLimitMiB) << 20;

std::future<FloorPlanFile> Reading;

FloorPlanFile refused(const QString &path, const QString &reason)
{
    return {QImage(), QString::fromUtf8("無法讀取平面圖 %1：%2").arg(QDir::toNativeSeparators(path), reason)};
}

QString corrupt()
{
    return QString::fromUtf8("檔案已損毀或不完整");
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

FloorPlanFile readPicture(const QString &path)
{
    QFile file(path);
    switch (OpenRegularFile(file)) {
    case RegularFileOpen::Opened:
        break;
    case RegularFileOpen::NotAFile:
        return refused(path, QString::fromUtf8("不是檔案"));
    case RegularFileOpen::CannotOpen:
        return refused(path, QString::fromUtf8("無法開啟檔案"));
    }
    const auto fileTooLarge = [&] {
        return refused(path, QString::fromUtf8("檔案過大（上限 %1 MB）").arg(MemoryLimitMiB));
    };
    if (file.size() > MemoryLimit)
        return fileTooLarge();
    const QByteArray bytes = file.read(MemoryLimit + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(path, QString::fromUtf8("讀取檔案時發生錯誤"));
    if (bytes.size() > MemoryLimit)
        return fileTooLarge();
    if (bytes.isEmpty())
        return refused(path, QString::fromUtf8("檔案是空的"));

    const picture::Header header = picture::readHeader(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (header.kind == picture::Kind::Unknown)
        return refused(path, QString::fromUtf8("不是圖片檔（可用 PNG、JPEG 或 BMP）"));
    if (!header.sizeRead)
        return refused(path, corrupt());
    if (header.width == 0 || header.height == 0)
        return refused(path, QString::fromUtf8("圖片尺寸為零"));
    if (header.width > MaxSide || header.height > MaxSide)
        return refused(path, QString::fromUtf8("圖片過大（上限 %1 × %1 像素）").arg(MaxSide));
    const qint64 needed = header.width * header.height * header.decodedBytesPerPixel;
    if (needed > MemoryLimit) {
        return refused(path, QString::fromUtf8("圖片過大（需要 %1 MB 記憶體，上限 %2 MB）")
                                 .arg((needed + (1 << 20) - 1) >> 20)
                                 .arg(MemoryLimitMiB));
    }
    if (!header.complete)
        return refused(path, corrupt());
    const QByteArray decoder = decoderName(header.kind);
    if (!QImageReader::supportedImageFormats().contains(decoder)) // a build without that decoder
        return refused(path, QString::fromUtf8("這一版程式無法讀取 %1 圖片").arg(QString::fromLatin1(decoder.toUpper())));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, decoder);
    reader.setAutoTransform(true); // a photo's orientation as it was taken
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return refused(path, corrupt());
    return {opaque(std::move(image)), QString()};
}

FloorPlanFile readBeside()
{
    return ReadFloorPlanFile(QCoreApplication::applicationDirPath());
}

} // namespace

FloorPlanFile ReadFloorPlanFile(const QString &folder)
{
    for (const char *name : FileNames) {
        const QString path = folder + '/' + QLatin1String(name);
        // A link that leads nowhere is there all the same: it cannot be opened.
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        try {
            return readPicture(path);
        } catch (const std::bad_alloc &) {
            return refused(path, QString::fromUtf8("記憶體不足"));
        }
    }
    return {};
}

void StartReadingFloorPlanFile()
{
    // The decoders' own bound, set here: it is one value for the whole program.
    QImageReader::setAllocationLimit(MemoryLimitMiB);
    try {
        Reading = std::async(std::launch::async, readBeside);
    } catch (const std::system_error &) {
        // No thread to spare: TakeFloorPlanFile reads the file itself.
    }
}

bool FloorPlanFileBeingRead()
{
    return Reading.valid();
}

FloorPlanFile TakeFloorPlanFile()
{
    if (Reading.valid())
        return Reading.get();
    QImageReader::setAllocationLimit(MemoryLimitMiB);
    return readBeside();
}
