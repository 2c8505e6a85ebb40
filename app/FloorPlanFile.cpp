#include "FloorPlanFile.h"

#include "DecoderInput.h"
#include "FileSystem.h"
#include "PictureHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <future>
#include <new>
#include <system_error>

namespace {

const char *const FileNames[] = {"floorplan.png", "floorplan.jpg", "floorplan.bmp"};

constexpr qint64 MaxSide = 16384;
constexpr int FileLimitMiB = 128;
constexpr qint64 FileLimit = qint64(FileLimitMiB) << 20;
// All that reading a picture takes at once: with the program's own 35 MiB or
// so, the process stays well below 512 MiB whatever the file.
constexpr int MemoryLimitMiB = 256;
constexpr qint64 MemoryLimit = qint64(MemoryLimitMiB) << 20;
// libjpeg, which most encoders are, writes a progressive JPEG in 6 scans
// (grey), 10 (colour) or 18 (CMYK). The decoder walks every block of a
// component once a scan, so a file of thousands of tiny scans keeps it busy
// for minutes; 100 scans, over five times what an encoder writes, cost a
// 4096 x 4096 picture about 2 s on a busy 2-core machine.
constexpr int MaxScans = 100;

// The reading begun at start-up, and the flag that calls it off when the
// program ends before it is taken.
struct ReadingAtStart {
    std::future<FloorPlanFile> result;
    std::atomic<bool> calledOff = false;
};
ReadingAtStart Reading;

FloorPlanFile refused(const QString &path, const QString &reason)
{
    return {QImage(), QString::fromUtf8("無法讀取平面圖 %1：%2").arg(QDir::toNativeSeparators(path), reason)};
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

// What reading a picture takes at its peak, in bytes: the file, the
// decoder's own buffers and its picture, and then the larger of the two copies
// made after it: the picture turned upright, or made opaque in 32 bits.
qint64 memoryNeeded(const picture::Header &header, qint64 fileBytes)
{
    const qint64 pixels = header.width * header.height;
    const int copyBits = std::max(header.mayBeTurned ? header.decodedBitsPerPixel : 0, header.decodedOpaque ? 0 : 32);
    return fileBytes + header.decoderBytes + pixels * (header.decodedBitsPerPixel + copyBits) / 8;
}

FloorPlanFile readPicture(const QString &path, std::chrono::milliseconds timeLimit, const std::atomic<bool> &calledOff)
{
    const QDeadlineTimer deadline(timeLimit);
    layout::ByteBuffer bytes;
    switch (FileSystem::ReadRegularFile(path.toStdString(), bytes, FileLimit)) {
    case FileSystem::ReadResult::Read:
        break;
    case FileSystem::ReadResult::NotAFile:
        return refused(path, QString::fromUtf8("不是檔案"));
    case FileSystem::ReadResult::Missing: // a link that leads nowhere, or gone since it was seen
    case FileSystem::ReadResult::CannotOpen:
        return refused(path, QString::fromUtf8("無法開啟檔案"));
    case FileSystem::ReadResult::TooLarge:
        return refused(path, QString::fromUtf8("檔案過大（上限 %1 MB）").arg(FileLimitMiB));
    case FileSystem::ReadResult::ReadError:
        return refused(path, QString::fromUtf8("讀取檔案時發生錯誤"));
    }
    if (bytes.empty())
        return refused(path, QString::fromUtf8("檔案是空的"));

    const picture::Header header = picture::readHeader(bytes.view());
    if (header.kind == picture::Kind::Unknown)
        return refused(path, QString::fromUtf8("不是圖片檔（可用 PNG、JPEG 或 BMP）"));
    if (!header.sizeRead)
        return refused(path, corrupt());
    if (header.width == 0 || header.height == 0)
        return refused(path, QString::fromUtf8("圖片尺寸為零"));
    if (header.width > MaxSide || header.height > MaxSide)
        return refused(path, QString::fromUtf8("圖片過大（上限 %1 × %1 像素）").arg(MaxSide));
    const qint64 needed = memoryNeeded(header, qint64(bytes.size()));
    if (needed > MemoryLimit) {
        return refused(path, QString::fromUtf8("圖片過大（需要 %1 MB 記憶體，上限 %2 MB）")
                                 .arg((needed + (1 << 20) - 1) >> 20)
                                 .arg(MemoryLimitMiB));
    }
    if (!header.complete)
        return refused(path, corrupt());
    if (header.scans > MaxScans)
        return refused(path, tooComplex());
    const QByteArray decoder = decoderName(header.kind);
    if (!QImageReader::supportedImageFormats().contains(decoder)) // a build without that decoder
        return refused(path, QString::fromUtf8("這一版程式無法讀取 %1 圖片").arg(QString::fromLatin1(decoder.toUpper())));

    DecoderInput input(header.decoderInput, deadline, calledOff);
    QImageReader reader(&input, decoder);
    reader.setAutoTransform(true); // a photo's orientation as it was taken
    QImage image;
    const bool read = reader.read(&image);
    if (input.stopped())
        return refused(path, tooComplex());
    if (!read || image.isNull())
        return refused(path, corrupt());
    return {opaque(std::move(image)), QString()};
}

FloorPlanFile readFolder(const QString &folder, std::chrono::milliseconds timeLimit, const std::atomic<bool> &calledOff)
{
    for (const char *name : FileNames) {
        const QString path = folder + '/' + QLatin1String(name);
        // A link that leads nowhere is there all the same: it cannot be opened.
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        try {
            return readPicture(path, timeLimit, calledOff);
        } catch (const std::bad_alloc &) {
            return refused(path, QString::fromUtf8("記憶體不足"));
        }
    }
    return {};
}

FloorPlanFile readBeside()
{
    return readFolder(QCoreApplication::applicationDirPath(), FloorPlanDecodeTimeLimit, Reading.calledOff);
}

// Run as the application object goes: a reading still going on is called
// off and ended before the decoders' Qt is gone.
void callOffReading()
{
    Reading.calledOff = true;
    if (Reading.result.valid())
        Reading.result.wait();
}

} // namespace

FloorPlanFile ReadFloorPlanFile(const QString &folder, std::chrono::milliseconds timeLimit)
{
    QImageReader::setAllocationLimit(MemoryLimitMiB);
    const std::atomic<bool> never = false;
    return readFolder(folder, timeLimit, never);
}

void StartReadingFloorPlanFile()
{
    // The decoders' own bound, set here: it is one value for the whole program.
    QImageReader::setAllocationLimit(MemoryLimitMiB);
    static const bool callOffAtEnd = [] {
        qAddPostRoutine(callOffReading);
        return true;
    }();
    Q_UNUSED(callOffAtEnd);
    Reading.calledOff = false;
    try {
        Reading.result = std::async(std::launch::async, readBeside);
    } catch (const std::system_error &) {
        // No thread to spare: TakeFloorPlanFile reads the file itself.
    }
}

bool FloorPlanFileBeingRead()
{
    return Reading.result.valid();
}

FloorPlanFile TakeFloorPlanFile()
{
    if (Reading.result.valid())
        return Reading.result.get();
    QImageReader::setAllocationLimit(MemoryLimitMiB);
    return readBeside();
}

void WhenFloorPlanFileRead(QObject *context, std::chrono::milliseconds wait, std::function<void(FloorPlanFile)> use)
{
    if (!Reading.result.valid() || Reading.result.wait_for(wait) == std::future_status::ready) {
        use(TakeFloorPlanFile());
        return;
    }
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, use = std::move(use)] {
        if (Reading.result.valid() && Reading.result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            return;
        poll->stop();
        poll->deleteLater();
        if (Reading.result.valid())
            use(Reading.result.get());
    });
    poll->start(20);
}
