// The program's own layout-file code in a process of its own, for the tests
// that need a second copy, a crash or a faulty system call (under FaultShim),
// built for Linux and for Windows.
//
//   layoutfile_client <sys.ini> set <section> <key> <value>
//       one save of one value; prints the error and exits 1 when it fails
//   layoutfile_client <sys.ini> saves <tag> <rounds>
//       save n = 1 .. rounds: count = n in [sys] and Round = n in section
//       <tag><n>; prints "saved <n>" or "failed <n> after <ms> ms: <error>"
//       for each (how long the save took before it failed), and
//       waits 1 to 5 ms between saves, as a copy that saves often
//       (unlike a tight loop, which would win the lock every time)
//   layoutfile_client <sys.ini> load
//       prints how many markers Load makes from the file, or the error and
//       exits 1 when the file cannot be read
//   layoutfile_client <sys.ini> read
//       reads the file as the layout file is read, and prints the outcome:
//       "Read <bytes>", "Missing", "NotAFile", "TooLarge", "CannotOpen" or
//       "ReadError"
//   layoutfile_client <sys.ini> hold-lock
//       starts a save, prints "holding", and waits there to be killed
#include "AppError.h"
#include "FileSystem.h"
#include "LayoutFile.h"
#include "LayoutStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: layoutfile_client <sys.ini> set|saves|load|read|hold-lock ...\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return usage();
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::string command = argv[2];

    if (command == "set" && argc == 6) {
        try {
            UpdateLayoutFile(path, [&](layout::IniDocument &file) { file.writeString(argv[3], argv[4], argv[5]); });
        } catch (const AppError &error) {
            std::printf("%s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (command == "saves" && argc == 5) {
        const std::string tag = argv[3];
        const int rounds = std::atoi(argv[4]);
        for (int n = 1; n <= rounds; ++n) {
            QElapsedTimer timer;
            timer.start();
            try {
                UpdateLayoutFile(path, [&](layout::IniDocument &file) {
                    file.writeInteger("sys", "count", n);
                    file.writeInteger(tag + std::to_string(n), "Round", n);
                });
                std::printf("saved %d\n", n);
            } catch (const AppError &error) {
                std::printf("failed %d after %lld ms: %s\n", n, static_cast<long long>(timer.elapsed()), error.what());
            }
            std::fflush(stdout);
            QThread::msleep(QRandomGenerator::global()->bounded(1, 6));
        }
        return 0;
    }
    if (command == "load" && argc == 3) {
        try {
            const layout::LoadedLayout loaded = layout::loadLayout(ReadLayoutFile(path), {});
            std::printf("%zu\n", loaded.markers.size() + (loaded.refusedCaption ? 1 : 0));
        } catch (const AppError &error) {
            std::printf("%s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (command == "read" && argc == 3) {
        layout::ByteBuffer bytes;
        using FileSystem::ReadResult;
        switch (FileSystem::ReadRegularFile(argv[1], bytes, layout::MaxLayoutFileBytes)) {
        case ReadResult::Read: std::printf("Read %zu\n", bytes.size()); break;
        case ReadResult::Missing: std::printf("Missing\n"); break;
        case ReadResult::NotAFile: std::printf("NotAFile\n"); break;
        case ReadResult::TooLarge: std::printf("TooLarge\n"); break;
        case ReadResult::CannotOpen: std::printf("CannotOpen\n"); break;
        case ReadResult::ReadError: std::printf("ReadError\n"); break;
        }
        return 0;
    }
    if (command == "hold-lock" && argc == 3) {
        UpdateLayoutFile(path, [](layout::IniDocument &) {
            std::printf("holding\n");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(3600);
        });
        return 0;
    }
    return usage();
}
