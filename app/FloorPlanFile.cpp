#include "FloorPlanFile.h"

#include "FileSystem.h"
#include "FloorPlanDecode.h"
#include "FloorPlanName.h"
#include "FloorPlanReading.h"
#include "ProcessEnd.h"
#include "ThreadCpuTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QTimer>

#include <memory>
#include <new>

namespace {

constexpr int FileLimitMiB = 128;
constexpr qint64 FileLimit = qint64(FileLimitMiB) << 20;

// The reading begun at start-up, until it is taken.
std::unique_ptr<FloorPlanReading> Reading;

// How long the end waits for a reading it has called off. A decoder stops at
// its next read of the file, within a few milliseconds; one that has not
// stopped by then is in the kernel (a file system that does not answer) or
// in a long step between reads, and the process ends without it.
constexpr std::chrono::milliseconds CalledOffWait(200);

FloorPlanFile refused(const QString &path, const QString &reason)
{
    return {QImage(), QImage(), QString::fromUtf8("無法讀取平面圖 %1：%2").arg(QDir::toNativeSeparators(path), reason)};
}

FloorPlanFile readPicture(const QString &path, std::chrono::milliseconds timeLimit, const std::atomic<bool> &calledOff,
                          qreal detailScale)
{
    // This thread reads the file and decodes it: the time is its own.
    const std::chrono::nanoseconds cpuTimeEnd = ThisThreadCpuTime() + timeLimit;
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
    DecodedFloorPlan plan =
        DecodeFloorPlan(std::span<char>(bytes.data(), bytes.size()), cpuTimeEnd, calledOff, detailScale);
    if (!plan.reason.isEmpty())
        return refused(path, plan.reason);
    return {std::move(plan.picture), std::move(plan.detail), QString()};
}

FloorPlanFile readFolder(const QString &folder, std::chrono::milliseconds timeLimit, const std::atomic<bool> &calledOff,
                         qreal detailScale)
{
    QString path;
    try {
        const FloorPlanName name = FindFloorPlanName(folder);
        if (!name.misnamed.isEmpty()) {
            path = name.misnamed;
            return refused(name.misnamed, QString::fromUtf8("平面圖須為 PNG、JPEG 或 BMP 圖片，檔名為 floorplan.png、"
                                                            "floorplan.jpg、floorplan.jpeg 或 floorplan.bmp（大小寫皆可）"));
        }
        if (name.path.isEmpty())
            return {};
        path = name.path;
        return readPicture(name.path, timeLimit, calledOff, detailScale);
    } catch (const std::bad_alloc &) {
        // A short text; should even it not fit, the caller gets
        // std::bad_alloc, and shows that.
        return refused(path, QString::fromUtf8("記憶體不足"));
    }
}

FloorPlanFile readBeside(const std::atomic<bool> &calledOff, qreal detailScale)
{
    return readFolder(QCoreApplication::applicationDirPath(), FloorPlanDecodeTimeLimit, calledOff, detailScale);
}

// Run as the application object goes, before any of Qt is torn down: a
// reading still going on is called off and given a moment to stop. One that
// has not stopped by then is not waited for: the program has nothing left to
// save, and the process ends here, before Qt could be torn down under the
// decoder.
void callOffReading()
{
    if (!Reading)
        return;
    Reading->callOff();
    if (!Reading->endedWithin(CalledOffWait))
        EndProcessNow();
    Reading.reset();
}

} // namespace

FloorPlanFile ReadFloorPlanFile(const QString &folder, std::chrono::milliseconds timeLimit, qreal detailScale)
{
    QImageReader::setAllocationLimit(FloorPlanMemoryLimitMiB);
    const std::atomic<bool> never = false;
    return readFolder(folder, timeLimit, never, detailScale);
}

void StartReadingFloorPlanFile()
{
    // The decoders' own bound, set here: it is one value for the whole program.
    QImageReader::setAllocationLimit(FloorPlanMemoryLimitMiB);
    static const bool callOffAtEnd = [] {
        qAddPostRoutine(callOffReading);
        return true;
    }();
    Q_UNUSED(callOffAtEnd);
    if (Reading) { // begun before and never taken
        Reading->callOff();
        Reading->endedWithin(std::chrono::milliseconds::max());
    }
    // The screens' scale is read here, on the GUI thread, for the reading's
    // sharper copy of a fitted plan.
    const qreal detailScale = FloorPlanDetailScale();
    Reading = std::make_unique<FloorPlanReading>(
        [detailScale](const std::atomic<bool> &calledOff) { return readBeside(calledOff, detailScale); });
    if (!Reading->begin())
        Reading.reset(); // no thread to spare: TakeFloorPlanFile reads the file itself
}

bool FloorPlanFileBeingRead()
{
    return Reading != nullptr;
}

FloorPlanFile TakeFloorPlanFile()
{
    if (Reading) {
        const std::unique_ptr<FloorPlanReading> reading = std::move(Reading);
        reading->endedWithin(std::chrono::milliseconds::max());
        return reading->take();
    }
    QImageReader::setAllocationLimit(FloorPlanMemoryLimitMiB);
    const std::atomic<bool> never = false;
    return readBeside(never, FloorPlanDetailScale());
}

void WhenFloorPlanFileRead(QObject *context, std::chrono::milliseconds wait, std::function<void(FloorPlanFile)> use)
{
    if (!Reading || Reading->endedWithin(wait)) {
        use(TakeFloorPlanFile());
        return;
    }
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, use = std::move(use)] {
        if (Reading && !Reading->ended())
            return;
        poll->stop();
        poll->deleteLater();
        if (Reading)
            use(TakeFloorPlanFile());
    });
    poll->start(20);
}
