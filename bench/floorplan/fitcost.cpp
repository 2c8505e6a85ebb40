// What fitting a large floor plan saves: the instructions the program runs to
// read a phone photo (4032 x 3024 JPEG, Exif orientation 6) and fit it to the
// picture area, decoding it at a reduced size, against reading the same file
// at its full size (decoded whole, turned upright, made 32 bits a pixel, as
// the program read every plan before it fitted them). Counted by callgrind
// around the reading alone, so making the file and starting Qt count in
// neither.
//
//   bench_fitcost                     the row (runs itself twice under valgrind)
//   bench_fitcost --read fit|full F   one reading of the file F, counted

#include "BenchReport.h"
#include "FloorPlanDecode.h"
#include "FloorPlanFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

namespace {

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "bench_fitcost: %s\n", message.c_str());
    std::exit(1);
}

int readOnce(const char *how, const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        fail(std::string("cannot read ") + path);
    QByteArray bytes = file.readAll();
    QImageReader::setAllocationLimit(FloorPlanMemoryLimitMiB);
    QImage shown;
    CALLGRIND_TOGGLE_COLLECT;
    if (std::strcmp(how, "fit") == 0) {
        const std::atomic<bool> never = false;
        shown = DecodeFloorPlan(std::span<char>(bytes.data(), std::size_t(bytes.size())),
                                std::chrono::nanoseconds::max(), never)
                    .picture;
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(true);
        shown = reader.read().convertToFormat(QImage::Format_RGB32);
    }
    CALLGRIND_TOGGLE_COLLECT;
    std::printf("%dx%d\n", shown.width(), shown.height());
    return shown.isNull() ? 1 : 0;
}

// The instructions one reading runs, as callgrind counts them.
double count(const std::string &self, const char *how, const std::string &path)
{
    const std::string out = path + ".callgrind";
    const std::string command = "valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=" + out + " '"
        + self + "' --read " + how + " '" + path + "' 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        fail("cannot run valgrind");
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    const int status = pclose(pipe);
    std::filesystem::remove(out);
    const std::size_t at = text.find("Collected : ");
    if (status != 0 || at == std::string::npos)
        fail(std::string("callgrind counted nothing for the ") + how + " reading:\n" + text);
    return std::strtod(text.c_str() + at + std::strlen("Collected : "), nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--read") == 0)
        return readOnce(argv[2], argv[3]);
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0)
        fail("valgrind is not installed");

    char folder[] = "/tmp/bench-fitcost-XXXXXX";
    if (!mkdtemp(folder))
        fail("mkdtemp failed");
    const std::string path = std::string(folder) + "/floorplan.jpg";
    {
        const QByteArray bytes = makeFloorPlanFile("phone-photo");
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            fail("cannot write " + path);
    }
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const double fit = count(self, "fit", path);
    const double full = count(self, "full", path);
    std::filesystem::remove_all(folder);
    bench::row("floor plan phone photo (4032 × 3024 JPEG): instructions to read and fit it vs to read it at full size "
               "(callgrind)",
               bench::instructions(fit), bench::instructions(full), bench::ratio(fit, full), "≤ 0.25× ref",
               bench::yesNo(fit <= full / 4));
    return 0;
}
