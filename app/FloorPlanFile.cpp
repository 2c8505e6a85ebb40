#include "FloorPlanFile.h"

#include "FileSystem.h"
#include "FloorPlanDecode.h"
#include "ThreadCpuTime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

#include <future>
#include <new>
#include <system_error>

namespace {

const char *const FileNames[] = {"floorplan.png", "floorplan.jpg", "floorplan.bmp"};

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
    return {QImage(), QString::fromUtf8("無法讀取平面圖 %1：%2").arg(QDir::toNativeSeparators(path), reason)};
}

FloorPlanFile readPicture(const QString &path, std::chrono::milliseconds timeLimit, const std::atomic<bool> &calledOff)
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
    DecodedFloorPlan plan = DecodeFloorPlan(std::span<char>(bytes.data(), bytes.size()), cpuTimeEnd, calledOff);
    if (!plan.reason.isEmpty())
        return refused(path, plan.reason);
    return {std::move(plan.picture), QString()};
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
    QImageReader::setAllocationLimit(FloorPlanMemoryLimitMiB);
    const std::atomic<bool> never = false;
    return readFolder(folder, timeLimit, never);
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
    QImageReader::setAllocationLimit(FloorPlanMemoryLimitMiB);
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
