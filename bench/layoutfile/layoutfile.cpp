// Layout-file benchmark: Save and Load of the layout file, on the file system
// of the folder this program runs from (make bench runs a copy of it from a
// temporary folder on the disk; sys.ini is written there).
//
//   bench_layoutfile [--runs N] [--save-floor]
//
// --save-floor runs only the last comparison: Save of 100 MB beside its floor.
//
// Save of 60 markers (UpdateLayoutFile with saveLayout: read, 301 key updates,
// atomic replace, flushed to the disk), side by side with
//   - QSettings in IniFormat setting the same 301 keys, then sync();
//   - a per-key rewrite: for each key, read the whole file, update the key,
//     write the whole file back with QSaveFile.
// Load (TForm1::SpeedButton1Click on the offscreen window: read, parse, make
// the markers) of 60 markers, of 1,000 markers, and of the 60-marker file with
// count=2147483647 (clamped: 60 markers with names, 940 without), beside
// QSettings reading the same keys and the same markers made directly.
// Load and Save (the window's Load and Save commands) of large files that
// hold the same 60 markers after a million other sections, after 100 MB of
// other sections, or after 25 million empty sections (100 MB of nothing but
// headers), each beside the same command on the 60-marker file in the
// same round: the time, the median of the per-round ratios with their range,
// and the peak memory the command added, beside the file's size.
// Save of the 100 MB file beside its floor: the same bytes, already in
// memory, written to a new file in the same folder, flushed, renamed over
// another file and the folder flushed (what any save that survives a crash
// must do at the least), each round running both back to back; the median
// of the per-round ratios with their quartiles.
// Load and Save of 250 MiB files in UTF-16 (Notepad's "Unicode", with its
// mark), of CJK text and of ASCII, and OK 60 refused for size on a UTF-16
// file of 256 MiB less 4 KiB, each beside the same command on a file of the
// same size and kind of text in UTF-8, in turns: the median time with the
// per-round ratios, and the process's peak memory during each command.
//
//   bench_layoutfile --once load|ok60
//
// runs one Load, or one OK with 60, on the sys.ini beside it and prints how
// long the command held the window, for a measure of the whole process from
// outside (/usr/bin/time -v, a memory cgroup).

#include "BenchReport.h"

#include "AppError.h"
#include "Application.h"
#include "BevelPanel.h"
#include "LayoutStore.h"
#include "StationMarker.h"
#include "Unit1.h"

#include "IniDocument.h"
#include "LayoutFile.h"
#include "Placement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>
#include <QSettings>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

int g_runs = 21;
bool g_saveFloorOnly = false;
std::string g_once;

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "bench_layoutfile: %s\n", message.c_str());
    std::exit(1);
}

std::string fileSystemOf(const QString &folder)
{
    struct statfs fs {};
    if (statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return "unknown file system";
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53: return "ext4";
    case 0x01021994: return "tmpfs";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    default: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "fs 0x%lx", static_cast<unsigned long>(fs.f_type));
        return buffer;
    }
    }
}

// Markers as OK places them on the layout panel: PC1, PC2, ... in rows.
std::vector<layout::MarkerRecord> generatedMarkers(int count, int panelWidth)
{
    std::vector<layout::MarkerRecord> markers;
    int left = layout::PlaceMargin, top = layout::PlaceMargin;
    for (int n = 1; n <= count; ++n) {
        const layout::Point at = layout::placeNext(left, top, panelWidth);
        const std::string name = "PC" + std::to_string(n);
        markers.push_back({name, name, at.x, at.y, layout::MarkerWidth, layout::MarkerHeight});
    }
    return markers;
}

// The keys Save writes, in its order: sys/count, then each marker's five.
struct Key {
    std::string section, key;
    std::variant<std::string, int> value;
};

std::vector<Key> saveKeys(const std::vector<layout::MarkerRecord> &markers)
{
    std::vector<Key> keys{{"sys", "count", int(markers.size() + 1)}};
    for (const layout::MarkerRecord &m : markers) {
        keys.push_back({m.name, "Caption", m.caption});
        keys.push_back({m.name, "Left", m.left});
        keys.push_back({m.name, "Top", m.top});
        keys.push_back({m.name, "Width", m.width});
        keys.push_back({m.name, "Height", m.height});
    }
    return keys;
}

void removeFile(const QString &path)
{
    QFile::remove(path);
}

// ------------------------------------------------------------------- saves

void saveOurs(const QString &path, const std::vector<layout::MarkerRecord> &markers)
{
    UpdateLayoutFile(path, [&](layout::IniDocument &file) { layout::saveLayout(markers, file); });
}

void saveQSettings(const QString &path, const std::vector<Key> &keys)
{
    QSettings settings(path, QSettings::IniFormat);
    for (const Key &k : keys) {
        const QString name = QString::fromStdString(k.section + "/" + k.key);
        if (const auto *text = std::get_if<std::string>(&k.value))
            settings.setValue(name, QString::fromStdString(*text));
        else
            settings.setValue(name, std::get<int>(k.value));
    }
    settings.sync();
    if (settings.status() != QSettings::NoError)
        fail("QSettings could not write " + path.toStdString());
}

void savePerKey(const QString &path, const std::vector<Key> &keys)
{
    for (const Key &k : keys) {
        QFile in(path);
        QByteArray stored;
        if (in.open(QIODevice::ReadOnly))
            stored = in.readAll();
        in.close();
        layout::IniDocument file(std::string_view(stored.constData(), std::size_t(stored.size())));
        if (const auto *text = std::get_if<std::string>(&k.value))
            file.writeString(k.section, k.key, *text);
        else
            file.writeInteger(k.section, k.key, std::get<int>(k.value));
        const std::string bytes = file.bytes();
        QSaveFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())
            || !out.commit())
            fail("the per-key rewrite could not write " + path.toStdString());
    }
}

// ------------------------------------------------------------------- loads

// The same work as Load by the standard means: QSettings reads the keys, the
// markers are made and placed as Load makes them.
void loadReference(TForm1 &form, const QString &path)
{
    QSettings settings(path, QSettings::IniFormat);
    const qint64 count = settings.value("sys/count", 0).toInt();
    const int markers = int(std::clamp<qint64>(count - 1, 0, layout::MaxLoadedMarkers));
    for (int n = 1; n <= markers; ++n) {
        settings.beginGroup("PC" + QString::number(n));
        const QString caption = settings.value("Caption", QString()).toString();
        auto *marker = new StationMarker(form.Panel2);
        QObject::connect(marker, &StationMarker::clicked, &form, [&form, marker] { form.LabelClick(marker); });
        marker->show();
        marker->SetCaption(caption);
        marker->setObjectName(caption);
        marker->setGeometry(settings.value("Left", 0).toInt(), settings.value("Top", 0).toInt(),
                            settings.value("Width", 0).toInt(), settings.value("Height", 0).toInt());
        settings.endGroup();
    }
}

struct LoadResult {
    double ours, reference;
};

// Alternates Load and the reference on an emptied panel; only the load is timed.
LoadResult timeLoads(TForm1 &form, const QString &path, int runs, int expectedMarkers)
{
    std::vector<double> ours, reference;
    for (int r = 0; r < runs + 1; ++r) { // the first round warms up
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == (r % 2 == 0);
            ClearLayout();
            QCoreApplication::processEvents();
            const std::int64_t start = bench::monotonicNs();
            if (isOurs)
                form.SpeedButton1Click(nullptr);
            else
                loadReference(form, path);
            const double ns = double(bench::monotonicNs() - start);
            if (form.Markers().size() != expectedMarkers)
                fail("a load made " + std::to_string(form.Markers().size()) + " markers, not "
                     + std::to_string(expectedMarkers));
            if (r > 0)
                (isOurs ? ours : reference).push_back(ns);
        }
    }
    ClearLayout();
    QCoreApplication::processEvents();
    return {bench::median(ours), bench::median(reference)};
}

void writeLayout(const QString &path, const std::vector<layout::MarkerRecord> &markers,
                 std::optional<std::int32_t> count = std::nullopt)
{
    removeFile(path);
    UpdateLayoutFile(path, [&](layout::IniDocument &file) {
        layout::saveLayout(markers, file);
        if (count)
            file.writeInteger("sys", "count", *count);
    });
}

// ------------------------------------------------------------- large files

// Memory in KiB from /proc/self/status: "VmRSS" now, "VmHWM" the peak.
double statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::atof(line.c_str() + prefix.size());
    }
    return 0;
}

// Starts a new peak: the kernel sets VmHWM back to VmRSS.
void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The 60-marker file's text after `filler`: the markers come last, so that
// the commands find them only after everything else.
std::string largeFile(const std::string &filler, const std::vector<layout::MarkerRecord> &markers)
{
    layout::IniDocument layoutText;
    layout::saveLayout(markers, layoutText);
    return filler + layoutText.bytes();
}

std::string millionSections()
{
    std::string text;
    text.reserve(20'000'000);
    for (int n = 0; n < 1'000'000; ++n)
        text.append("[Other").append(std::to_string(n)).append("]\r\nk=1\r\n");
    return text;
}

std::string hundredMegabytes()
{
    const std::string note(200, 'n');
    std::string text;
    text.reserve(101'000'000);
    for (int n = 0; text.size() < 100'000'000; ++n)
        text.append("[Note").append(std::to_string(n)).append("]\r\nText=").append(note).append("\r\n");
    return text;
}

// The most headers 100 MB can hold: 25 million lines "[]".
std::string emptySections()
{
    std::string text;
    text.reserve(100'000'000);
    for (int n = 0; n < 25'000'000; ++n)
        text.append("[]\r\n");
    return text;
}

void writeFile(const QString &path, const std::string &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        fail("could not write " + path.toStdString());
}

void moveFile(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail("could not rename " + from.toStdString());
}

// The floor of a save: `bytes` written to a new file beside `path`, flushed,
// renamed over `path`, the folder flushed.
void writeFlushRename(const QString &path, const std::string &bytes)
{
    const QByteArray to = QFile::encodeName(path);
    const QByteArray temporary = to + ".floor";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("could not make " + temporary.toStdString());
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            fail("could not write " + temporary.toStdString());
        done += std::size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(temporary.constData(), to.constData()) != 0)
        fail("could not flush or rename " + temporary.toStdString());
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0)
        fail("could not flush the folder of " + path.toStdString());
}

// Save of `text` in sys.ini's place beside its floor, in turns.
void timeSaveAgainstFloor(const QString &sysIni, const QString &floorPath, const std::string &text, int runs,
                          const std::function<void()> &save)
{
    writeFile(sysIni, text);
    writeFile(floorPath, text);
    std::vector<double> ours, floor;
    for (int r = 0; r < runs + 1; ++r) { // the first round warms up
        double times[2] = {};
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == (r % 2 == 0);
            QCoreApplication::processEvents();
            malloc_trim(0);
            const std::int64_t start = bench::monotonicNs();
            if (isOurs)
                save();
            else
                writeFlushRename(floorPath, text);
            times[isOurs ? 0 : 1] = double(bench::monotonicNs() - start);
        }
        if (r > 0) {
            ours.push_back(times[0]);
            floor.push_back(times[1]);
        }
    }
    if (QFileInfo(sysIni).size() != qint64(text.size()))
        fail("the save beside the floor changed the size of the file");
    const std::vector<double> ratios = bench::roundRatios(ours, floor);
    const double ratio = bench::median(ratios);
    bench::row("layout file: Save of 100 MB vs writing, flushing and renaming the same bytes ("
                   + std::to_string(runs) + " rounds)",
               bench::duration(bench::median(ours)), bench::duration(bench::median(floor)) + " floor",
               bench::ratioWithSpread(ratios), "≤ 1.5× floor", bench::yesNo(ratio <= 1.5));
    std::fprintf(stderr, "layout file: Save of 100 MB beside its floor, %zu rounds, times", ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i)
        std::fprintf(stderr, " %.1f/%.1f ms", ours[i] / 1e6, floor[i] / 1e6);
    std::fprintf(stderr, " (save/floor)\n");
    QFile::remove(floorPath);
}

struct LargeResult {
    std::vector<double> large, reference, ratios;
    double peakKiB = 0; // the most a command on the large file added to the peak
    // The process's highest peak during a command on each file.
    double processPeakKiB = 0, referenceProcessPeakKiB = 0;
};

// Runs `command` (the window's Load or Save) on the large file and on the
// 60-marker file in turns, each put in sys.ini's place for its run.
LargeResult timeLarge(const QString &sysIni, const QString &largePath, const QString &smallPath, int runs,
                      const std::function<void()> &command)
{
    LargeResult result;
    for (int r = 0; r < runs + 1; ++r) { // the first round warms up
        double large = 0, small = 0;
        for (int k = 0; k < 2; ++k) {
            const bool isLarge = (k == 0) == (r % 2 == 0);
            const QString &path = isLarge ? largePath : smallPath;
            moveFile(path, sysIni);
            QCoreApplication::processEvents();
            // Freed memory that the allocator still keeps would be counted
            // as in use before the command and hide what the command needs.
            malloc_trim(0);
            const double before = statusKiB("VmRSS");
            resetPeakMemory();
            const std::int64_t start = bench::monotonicNs();
            command();
            const double ns = double(bench::monotonicNs() - start);
            const double peak = statusKiB("VmHWM");
            if (isLarge && r > 0)
                result.peakKiB = std::max(result.peakKiB, peak - before);
            if (r > 0) {
                double &processPeak = isLarge ? result.processPeakKiB : result.referenceProcessPeakKiB;
                processPeak = std::max(processPeak, peak);
            }
            moveFile(sysIni, path);
            (isLarge ? large : small) = ns;
        }
        if (r > 0) {
            result.large.push_back(large);
            result.reference.push_back(small);
            result.ratios.push_back(large / small);
        }
    }
    return result;
}

void reportLarge(const std::string &what, const LargeResult &result, double fileBytes)
{
    const double time = bench::median(result.large);
    const auto [low, high] = std::minmax_element(result.ratios.begin(), result.ratios.end());
    const double fileKiB = fileBytes / 1024.0;
    const bool met = time <= 1e9 && result.peakKiB <= 3 * fileKiB;
    bench::row(what + " vs the same on 60 markers", bench::duration(time) + ", peak +" + bench::kibibytes(result.peakKiB),
               bench::duration(bench::median(result.reference)) + " 60 markers",
               bench::format("%.0f×", bench::median(result.ratios)) + " (" + bench::format("%.0f", *low) + "–"
                   + bench::format("%.0f", *high) + ")",
               "≤ 1 s, peak ≤ 3× file (" + bench::kibibytes(3 * fileKiB) + ")", bench::yesNo(met));
    std::fprintf(stderr, "layout file: %s: %zu rounds, times", what.c_str(), result.large.size());
    for (std::size_t i = 0; i < result.large.size(); ++i)
        std::fprintf(stderr, " %.1f/%.2f ms", result.large[i] / 1e6, result.reference[i] / 1e6);
    std::fprintf(stderr, " (large/60 markers); peak +%.1f MiB for a %.1f MiB file\n", result.peakKiB / 1024,
                 fileKiB / 1024);
}

// ------------------------------------------------------- UTF-16 and UTF-8

void appendUtf16LE(std::string &out, std::u16string_view units)
{
    for (const char16_t unit : units) {
        out += char(unit & 0xFF);
        out += char(unit >> 8);
    }
}

void appendUtf8(std::string &out, std::u16string_view units) // BMP only
{
    for (const char16_t unit : units) {
        if (unit < 0x80) {
            out += char(unit);
        } else if (unit < 0x800) {
            out += char(0xC0 | unit >> 6);
            out += char(0x80 | (unit & 0x3F));
        } else {
            out += char(0xE0 | unit >> 12);
            out += char(0x80 | (unit >> 6 & 0x3F));
            out += char(0x80 | (unit & 0x3F));
        }
    }
}

// A file of `size` bytes in UTF-16 LE (mark first) or UTF-8 (no mark): notes
// of CJK text or of ASCII, 200 characters a line, then `markers`, then a
// comment that pads it to the size exactly.
std::string notesFile(std::size_t size, bool utf16, bool cjk, const std::vector<layout::MarkerRecord> &markers)
{
    std::u16string note;
    for (int i = 0; i < 200; ++i)
        note += cjk ? char16_t(0x5305 + i * 37 % 20000) : char16_t('a' + i % 26);
    const auto append = [&](std::string &out, std::u16string_view units) {
        utf16 ? appendUtf16LE(out, units) : appendUtf8(out, units);
    };
    std::string layoutText;
    {
        layout::IniDocument layoutFile;
        layout::saveLayout(markers, layoutFile);
        const std::string ascii = layoutFile.bytes();
        append(layoutText, std::u16string(ascii.begin(), ascii.end()));
    }
    std::string text;
    text.reserve(size);
    if (utf16)
        text = "\xFF\xFE";
    std::string line;
    for (int n = 0;; ++n) {
        line.clear();
        const std::string header = "[Note" + std::to_string(n) + "]\r\nText=";
        append(line, std::u16string(header.begin(), header.end()) + note + u"\r\n");
        if (text.size() + line.size() + layoutText.size() + 16 > size)
            break;
        text += line;
    }
    text += layoutText;
    append(text, u";");
    while (text.size() + (utf16 ? 2 : 1) * 2 < size)
        append(text, u"x");
    append(text, u"\r\n");
    if (text.size() != size)
        fail("a notes file of " + std::to_string(text.size()) + " bytes, not " + std::to_string(size));
    return text;
}

// A Save's time is mostly the flush of the whole file to the disk, the same in
// either encoding: its target is the UTF-8 Save's time, not a fixed one.
void reportEncodings(const std::string &what, const LargeResult &result, bool flushes)
{
    const double time = bench::median(result.large);
    const double ratio = bench::median(result.ratios);
    const auto [low, high] = std::minmax_element(result.ratios.begin(), result.ratios.end());
    const bool met = (flushes ? ratio <= 1.25 : time <= 1e9) && result.processPeakKiB < 512 * 1024;
    bench::row(what, bench::duration(time) + ", peak " + bench::kibibytes(result.processPeakKiB),
               bench::duration(bench::median(result.reference)) + ", peak "
                   + bench::kibibytes(result.referenceProcessPeakKiB) + " UTF-8",
               bench::format("%.2f×", ratio) + " (" + bench::format("%.2f", *low) + "–"
                   + bench::format("%.2f", *high) + ")",
               std::string(flushes ? "≤ 1.25× UTF-8" : "≤ 1 s") + ", process < 512 MiB", bench::yesNo(met));
    std::fprintf(stderr, "%s: %zu rounds, times", what.c_str(), result.large.size());
    for (std::size_t i = 0; i < result.large.size(); ++i)
        std::fprintf(stderr, " %.1f/%.1f ms", result.large[i] / 1e6, result.reference[i] / 1e6);
    std::fprintf(stderr, " (UTF-16/UTF-8); process peaks %.1f / %.1f MiB, the command added %.1f MiB\n",
                 result.processPeakKiB / 1024, result.referenceProcessPeakKiB / 1024, result.peakKiB / 1024);
}

// OK with 60: the markers made, then saved (or refused, for a file too large).
void okSixty(TForm1 &form)
{
    form.Edit1->setText("60");
    try {
        form.Button1Click(nullptr);
    } catch (const AppError &) {
    }
}

// One command on the sys.ini beside this program, for a measure from outside.
int once(TForm1 &form, const std::string &command)
{
    const std::int64_t start = bench::monotonicNs();
    if (command == "load") {
        try {
            form.SpeedButton1Click(nullptr);
        } catch (const AppError &error) {
            std::fprintf(stderr, "bench_layoutfile: Load: %s\n", error.what());
        }
    } else if (command == "ok60") {
        okSixty(form);
    } else {
        fail("--once takes load or ok60");
    }
    const double ms = double(bench::monotonicNs() - start) / 1e6;
    std::printf("%s: %.0f ms, %lld markers, peak %.1f MiB\n", command.c_str(), ms,
                static_cast<long long>(form.Markers().size()), statusKiB("VmHWM") / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            g_runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--save-floor") == 0)
            g_saveFloorOnly = true;
        else if (std::strcmp(argv[i], "--once") == 0 && i + 1 < argc)
            g_once = argv[++i];
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    TApplication app(argc, argv);
    TForm1 form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        fail("the window was not exposed");

    const QString folder = QCoreApplication::applicationDirPath();
    const std::string fs = fileSystemOf(folder);
    std::fprintf(stderr, "layout file: measured in %s (%s)\n", qPrintable(folder), fs.c_str());
    if (fs == "tmpfs")
        std::fprintf(stderr, "layout file: WARNING: tmpfs is not a disk; flushes cost nothing here\n");

    if (!g_once.empty())
        return once(form, g_once);
    const std::vector<layout::MarkerRecord> markers = generatedMarkers(60, form.Panel2->width());
    const auto saveCommand = [&] { form.SpeedButton2Click(nullptr); };
    if (g_saveFloorOnly) {
        writeFile(LayoutFilePath(), largeFile({}, markers));
        form.SpeedButton1Click(nullptr);
        if (form.Markers().size() != 60)
            fail("no 60 markers to save");
        timeSaveAgainstFloor(LayoutFilePath(), folder + "/floor.ini", largeFile(hundredMegabytes(), markers),
                             std::max(5, g_runs / 2), saveCommand);
        QFile::remove(LayoutFilePath());
        ClearLayout();
        return 0;
    }

    // ---- Save of 60 markers, each starting from the file a previous Save left
    const std::vector<Key> keys = saveKeys(markers);
    if (keys.size() != 301)
        fail("not 301 keys");
    const QString oursPath = folder + "/save-ours.ini";
    const QString qsettingsPath = folder + "/save-qsettings.ini";
    const QString perKeyPath = folder + "/save-perkey.ini";
    removeFile(oursPath);
    removeFile(qsettingsPath);
    removeFile(perKeyPath);
    saveOurs(oursPath, markers);
    saveQSettings(qsettingsPath, keys);
    savePerKey(perKeyPath, keys);
    {
        QFile a(oursPath), b(perKeyPath);
        a.open(QIODevice::ReadOnly);
        b.open(QIODevice::ReadOnly);
        if (a.readAll() != b.readAll())
            fail("the per-key rewrite did not produce Save's file");
    }

    std::vector<double> saveOursNs, saveQSettingsNs, savePerKeyNs;
    for (int r = 0; r < g_runs; ++r) {
        const bool oursFirst = r % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == oursFirst;
            const std::int64_t start = bench::monotonicNs();
            if (isOurs)
                saveOurs(oursPath, markers);
            else
                saveQSettings(qsettingsPath, keys);
            (isOurs ? saveOursNs : saveQSettingsNs).push_back(double(bench::monotonicNs() - start));
        }
    }
    const int perKeyRuns = std::max(1, g_runs / 7);
    for (int r = 0; r < perKeyRuns; ++r) {
        const std::int64_t start = bench::monotonicNs();
        savePerKey(perKeyPath, keys);
        savePerKeyNs.push_back(double(bench::monotonicNs() - start));
    }
    const double save = bench::median(saveOursNs);
    const double saveQ = bench::median(saveQSettingsNs);
    const double savePerKey = bench::median(savePerKeyNs);
    removeFile(oursPath);
    removeFile(qsettingsPath);
    removeFile(perKeyPath);

    // ---- Loads, from sys.ini beside this program
    const QString sysIni = LayoutFilePath();
    const int loadRuns = g_runs;
    writeLayout(sysIni, markers);
    const LoadResult load60 = timeLoads(form, sysIni, loadRuns, 60);
    writeLayout(sysIni, generatedMarkers(layout::MaxLoadedMarkers, form.Panel2->width()));
    const LoadResult load1000 = timeLoads(form, sysIni, std::max(3, loadRuns / 3), layout::MaxLoadedMarkers);
    writeLayout(sysIni, markers, 2147483647);
    const LoadResult loadHuge = timeLoads(form, sysIni, std::max(3, loadRuns / 3), layout::MaxLoadedMarkers);
    removeFile(sysIni);


    const std::string where = " [" + fs + "]";
    const std::string runs = std::to_string(g_runs);
    bench::row("layout file: Save 60 markers (301 keys, flushed)" + where + " vs QSettings",
               bench::duration(save), bench::duration(saveQ) + " QSettings+sync", bench::ratio(save, saveQ),
               "≤ 1× ref", bench::yesNo(save <= saveQ));
    const std::string faster = " (" + bench::format("%.0f", savePerKey / save) + "× faster)";
    bench::row("layout file: Save 60 markers vs per-key rewrite", bench::duration(save),
               bench::duration(savePerKey) + " per-key", bench::ratio(save, savePerKey) + faster,
               "≥ 30× faster (≤ 0.033×)", bench::yesNo(save * 30 <= savePerKey));
    bench::row("layout file: Load 60 markers (Load click, markers made)", bench::duration(load60.ours),
               bench::duration(load60.reference) + " QSettings+markers", bench::ratio(load60.ours, load60.reference),
               "< 5 ms", bench::yesNo(load60.ours < 5e6));
    bench::row("layout file: Load 1,000 markers", bench::duration(load1000.ours),
               bench::duration(load1000.reference) + " QSettings+markers",
               bench::ratio(load1000.ours, load1000.reference), "none set", "-");
    bench::row("layout file: Load count=2147483647 (→ 1,000 markers)", bench::duration(loadHuge.ours),
               bench::duration(loadHuge.reference) + " QSettings+markers",
               bench::ratio(loadHuge.ours, loadHuge.reference), "< 1 s", bench::yesNo(loadHuge.ours < 1e9));
    std::fprintf(stderr,
                 "layout file: medians of %s runs (per-key rewrite: %d, 1,000-marker loads: %d); save %.0f µs, "
                 "QSettings %.0f µs, per-key %.1f ms; load 60 %.0f / %.0f µs, 1,000 %.2f / %.2f ms, "
                 "count=2147483647 %.2f / %.2f ms (ours / reference)\n",
                 runs.c_str(), perKeyRuns, std::max(3, loadRuns / 3), save / 1e3, saveQ / 1e3, savePerKey / 1e6,
                 load60.ours / 1e3, load60.reference / 1e3, load1000.ours / 1e6, load1000.reference / 1e6,
                 loadHuge.ours / 1e6, loadHuge.reference / 1e6);

    // ---- Large files, beside the 60-marker file
    const QString smallPath = folder + "/large-reference.ini";
    const QString largePath = folder + "/large.ini";
    writeFile(smallPath, largeFile({}, markers));
    const int largeRuns = std::max(3, g_runs / 4);
    const auto loadCommand = [&] {
        form.SpeedButton1Click(nullptr);
        if (form.Markers().size() != 60)
            fail("a load of a large file made " + std::to_string(form.Markers().size()) + " markers, not 60");
    };
    struct Large {
        const char *name;
        std::string (*filler)();
    };
    for (const Large &large : {Large{"1,000,000 sections", millionSections}, Large{"100 MB", hundredMegabytes},
                               Large{"25,000,000 empty sections", emptySections}}) {
        double bytes = 0;
        {
            const std::string text = largeFile(large.filler(), markers);
            bytes = double(text.size());
            writeFile(largePath, text);
        }
        const std::string what = std::string(large.name) + " (" + bench::format("%.1f", bytes / 1e6) + " MB)";
        const LargeResult load = timeLarge(sysIni, largePath, smallPath, largeRuns, loadCommand);
        reportLarge("layout file: Load of " + what, load, bytes);
        if (form.Markers().size() != 60)
            fail("no 60 markers to save");
        const LargeResult save = timeLarge(sysIni, largePath, smallPath, largeRuns, saveCommand);
        reportLarge("layout file: Save of " + what, save, bytes);
        if (QFileInfo(largePath).size() != qint64(bytes))
            fail("a save changed the size of the large file");
        if (large.filler == hundredMegabytes) {
            timeSaveAgainstFloor(sysIni, folder + "/floor.ini", largeFile(large.filler(), markers),
                                 std::max(5, g_runs / 2), saveCommand);
            removeFile(sysIni);
        }
        removeFile(largePath);
    }
    removeFile(smallPath);

    // ---- UTF-16 beside UTF-8: 250 MiB files, and OK 60 refused for size
    const QString utf8Path = folder + "/notes-utf8.ini";
    const QString utf16Path = folder + "/notes-utf16.ini";
    struct Encodings {
        const char *name;
        std::size_t size;
        bool cjk;
    };
    constexpr std::size_t Mebibyte = std::size_t{1} << 20;
    for (const Encodings &kind : {Encodings{"250 MiB of CJK text", 250 * Mebibyte, true},
                                  Encodings{"250 MiB of ASCII", 250 * Mebibyte, false}}) {
        writeFile(utf16Path, notesFile(kind.size, true, kind.cjk, markers));
        writeFile(utf8Path, notesFile(kind.size, false, kind.cjk, markers));
        const std::string what = std::string("layout file: UTF-16 ") + kind.name;
        reportEncodings(what + ", Load vs the same size in UTF-8",
                        timeLarge(sysIni, utf16Path, utf8Path, largeRuns, loadCommand), false);
        reportEncodings(what + ", Save vs the same size in UTF-8",
                        timeLarge(sysIni, utf16Path, utf8Path, largeRuns, saveCommand), true);
        if (QFileInfo(utf16Path).size() != qint64(kind.size) || QFileInfo(utf8Path).size() != qint64(kind.size))
            fail("a save changed the size of a notes file");
    }
    {
        // Without the markers, which OK then adds: 8 KB in UTF-16, 4 KB in
        // UTF-8, too many for either.
        const std::size_t utf16Size = layout::MaxLayoutFileBytes - 4096, utf8Size = layout::MaxLayoutFileBytes - 1024;
        writeFile(utf16Path, notesFile(utf16Size, true, true, {}));
        writeFile(utf8Path, notesFile(utf8Size, false, true, {}));
        const LargeResult ok = timeLarge(sysIni, utf16Path, utf8Path, largeRuns, [&] { okSixty(form); });
        reportEncodings("layout file: UTF-16 256 MiB less 4 KiB of CJK text, OK 60 refused for size, vs UTF-8 "
                        "less 1 KiB",
                        ok, false);
        if (QFileInfo(utf16Path).size() != qint64(utf16Size) || QFileInfo(utf8Path).size() != qint64(utf8Size))
            fail("OK 60 changed a file it should have refused");
    }
    removeFile(utf8Path);
    removeFile(utf16Path);
    ClearLayout();
    return 0;
}
