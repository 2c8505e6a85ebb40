#include "FloorPlanFile.h"

#include "FileSystem.h"
#include "FloorPlanDecode.h"
#include "FloorPlanName.h"
#include "ThreadCpuTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QTimer>

#include <future>
#include <new>
#include <system_error>

namespace {

constexpr int FileLimitMiB = 128;
constexpr qint64 FileLimit = qint64(FileLimitMiB) << 20;

// The reading begun at start-up, and the flag that calls it off when the
// program ends before it is taken.
struct ReadingAtStart {
    std::future<FloorPlanFile> result;
    std::atomic<bool> calledOff = false;
};
ReadingAtStart Reading;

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
    const FloorPlanName name = FindFloorPlanName(folder);
    if (!name.misnamed.isEmpty()) {
        return refused(name.misnamed, QString::fromUtf8("平面圖須為 PNG、JPEG 或 BMP 圖片，檔名為 floorplan.png、"
                                                        "floorplan.jpg、floorplan.jpeg 或 floorplan.bmp（大小寫皆可）"));
    }
    if (name.path.isEmpty())
        return {};
    try {
        return readPicture(name.path, timeLimit, calledOff, detailScale);
    } catch (const std::bad_alloc &) {
        return refused(name.path, QString::fromUtf8("記憶體不足"));
    }
}

FloorPlanFile readBeside(qreal detailScale)
{
    return readFolder(QCoreApplication::applicationDirPath(), FloorPlanDecodeTimeLimit, Reading.calledOff, detailScale);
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
    Reading.calledOff = false;
    try {
        Reading.result = std::async(std::launch::async, readBeside, FloorPlanDetailScale());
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
    QImageReader::setAllocationLimit(FloorPlanMemoryLimitMiB);
    return readBeside(FloorPlanDetailScale());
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
