// Start-up with the operator's own floor plan: the time from launch to the
// first painted window of the tool with a 1920 x 1080 floorplan.png beside
// it, against the same tool with no picture beside it, under a private Xvfb.
//
//   bench_floorplan [--runs N] [--picture plan|photo]   (21 rounds, plan)
//
// "plan" is a line drawing, as a floor plan exported from a drawing program
// is; "photo" is noisy throughout, the costliest kind of PNG to decode. Both
// copies of the tool (bench_startup_ours, with the first-paint probe) run
// from folders of their own; each round runs both, in alternating order, and
// gives one ratio. The row shows the median of those ratios and their spread,
// so a change of machine load between rounds cancels out.

#include "BenchReport.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

pid_t g_xvfb = 0;
std::string g_workDir;

void cleanUp()
{
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
        g_xvfb = 0;
    }
    if (!g_workDir.empty()) {
        std::error_code ignored;
        fs::remove_all(g_workDir, ignored);
        g_workDir.clear();
    }
}

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "bench_floorplan: %s\n", message.c_str());
    cleanUp();
    std::exit(1);
}

// Reads from `fd` until `done` says the text is complete, for at most `seconds`.
std::string readUntil(int fd, int seconds, bool (*done)(const std::string &))
{
    std::string text;
    pollfd pfd{fd, POLLIN, 0};
    const std::int64_t deadline = bench::monotonicNs() + std::int64_t(seconds) * 1'000'000'000;
    while (!done(text)) {
        const int left = int((deadline - bench::monotonicNs()) / 1'000'000);
        char buffer[256];
        ssize_t n = 0;
        if (left <= 0 || poll(&pfd, 1, left) <= 0 || (n = read(fd, buffer, sizeof buffer)) <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

// Xvfb on a display number it picks itself; returns ":<n>".
std::string startXvfb()
{
    int fds[2];
    if (pipe(fds) != 0)
        fail("pipe failed");
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        fail("fork failed");
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM); // gone with this program, however it ends
        if (getppid() != parent)
            _exit(1);
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    g_xvfb = pid;
    close(fds[1]);
    std::string number = readUntil(fds[0], 15, [](const std::string &t) { return !t.empty() && t.back() == '\n'; });
    close(fds[0]);
    if (number.empty() || number.back() != '\n')
        fail("Xvfb did not report its display");
    number.pop_back();
    return ":" + number;
}

// Runs one copy of the tool to its first paint; returns the time in ns.
double firstPaintNs(const std::string &program, std::vector<char *> &envp)
{
    int out[2];
    if (pipe(out) != 0)
        fail("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string launchArg;
    launchArg.reserve(40);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr, nullptr};

    pid_t pid = 0;
    launchArg = "--launch-ns=" + std::to_string(bench::monotonicNs());
    argv[1] = launchArg.data();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0)
        fail("cannot start " + program + ": " + std::strerror(rc));
    const std::string text = readUntil(out[0], 30, [](const std::string &t) { return t.find('\n') != t.npos; });
    close(out[0]);
    kill(pid, SIGKILL); // it ends itself at the first paint; this is for one that hangs
    waitpid(pid, nullptr, 0);

    long long ns = 0;
    const char *line = std::strstr(text.c_str(), "first_paint_ns=");
    if (!line || std::sscanf(line, "first_paint_ns=%lld", &ns) != 1)
        fail(program + " reported no first paint");
    return double(ns);
}

// A floor plan as a drawing program exports it: walls, doors and hatched
// areas in black on white. Or a photo: every pixel different.
QImage makePicture(const std::string &kind)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    if (kind == "photo") {
        std::mt19937 random(1);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int noise = int(random() % 48);
                line[x] = qRgb((x / 8 + noise) & 255, (y / 5 + noise) & 255, (160 + noise) & 255);
            }
        }
        return image;
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 6));
    for (int x = 40; x <= 1880; x += 230)
        painter.drawLine(x, 40, x, 1040);
    for (int y = 40; y <= 1040; y += 200)
        painter.drawLine(40, y, 1880, y);
    painter.setPen(QPen(Qt::white, 8));
    for (int x = 40; x < 1880; x += 230) {
        for (int y = 40; y < 1040; y += 200)
            painter.drawLine(x + 90, y, x + 140, y); // doorways
    }
    painter.setPen(QPen(Qt::black, 1));
    for (int room = 0; room < 8; ++room) {
        const QRect area(40 + 230 * room + 5, 40 + 200 * (room % 5) + 5, 220, 190);
        painter.save();
        painter.setClipRect(area);
        for (int d = -area.height(); d < area.width(); d += 9)
            painter.drawLine(area.left() + d, area.bottom(), area.left() + d + area.height(), area.top());
        painter.restore();
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 21;
    std::string kind = "plan";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--picture") == 0 && i + 1 < argc)
            kind = argv[++i];
    }
    if (kind != "plan" && kind != "photo")
        fail("--picture is plan or photo");

    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const fs::path tool = here / "bench_startup_ours";
    if (access(tool.c_str(), X_OK) != 0)
        fail("missing " + tool.string());
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, [](int s) { cleanUp(); signal(s, SIG_DFL); raise(s); });
    std::atexit(cleanUp);

    // Two copies of the tool, each in a folder of its own: the picture goes
    // beside one of them.
    char work[] = "/tmp/bench-floorplan-XXXXXX";
    if (!mkdtemp(work))
        fail("mkdtemp failed");
    g_workDir = work;
    const fs::path plain = g_workDir + "/plain", withPlan = g_workDir + "/plan", runtime = g_workDir + "/runtime";
    for (const fs::path &folder : {plain, withPlan, runtime}) {
        fs::create_directory(folder);
        if (folder != runtime)
            fs::copy_file(tool, folder / "bench_startup_ours");
    }
    fs::permissions(runtime, fs::perms::owner_all);
    const std::string picture = (withPlan / "floorplan.png").string();
    if (!makePicture(kind).save(QString::fromStdString(picture), "PNG"))
        fail("cannot write " + picture);

    const std::string display = startXvfb();
    std::vector<std::string> env;
    const char *replaced[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR=", "XAUTHORITY=",
                              "DBUS_SESSION_BUS_ADDRESS="};
    for (char **e = environ; *e; ++e) {
        if (std::none_of(std::begin(replaced), std::end(replaced),
                         [&](const char *name) { return std::strncmp(*e, name, std::strlen(name)) == 0; }))
            env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string without = (plain / "bench_startup_ours").string();
    const std::string with = (withPlan / "bench_startup_ours").string();
    std::fprintf(stderr, "floor plan (%s, %lld bytes): Xvfb on %s, %d rounds after a warm-up\n", kind.c_str(),
                 static_cast<long long>(fs::file_size(picture)), display.c_str(), runs);
    firstPaintNs(without, envp);
    firstPaintNs(with, envp);

    std::vector<double> withNs, withoutNs, ratios;
    for (int i = 0; i < runs; ++i) {
        const bool withFirst = i % 2 == 0; // neither always runs right after the other
        const double a = firstPaintNs(withFirst ? with : without, envp);
        const double b = firstPaintNs(withFirst ? without : with, envp);
        withNs.push_back(withFirst ? a : b);
        withoutNs.push_back(withFirst ? b : a);
        ratios.push_back(withNs.back() / withoutNs.back());
        std::fprintf(stderr, "  round %2d  with %8.2f ms  without %8.2f ms  ratio %.3f\n", i + 1, withNs.back() / 1e6,
                     withoutNs.back() / 1e6, ratios.back());
    }
    cleanUp();

    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const double ratio = bench::median(ratios);
    const auto quartile = [&](double q) { return sorted[std::size_t(q * double(sorted.size() - 1) + 0.5)]; };
    const std::string spread = bench::format("%.3f×", ratio) + bench::format(" (quartiles %.2f", quartile(0.25))
        + bench::format("–%.2f)", quartile(0.75));
    bench::row("start-up with a 1920 × 1080 floorplan.png (" + kind + ") vs without (median of " + std::to_string(runs)
                   + " per-round ratios)",
               bench::duration(bench::median(withNs)), bench::duration(bench::median(withoutNs)), spread,
               "≤ 1.3× ref", bench::yesNo(ratio <= 1.3));
    return 0;
}
