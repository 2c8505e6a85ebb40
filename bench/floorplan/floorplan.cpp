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
#include "PrivateXvfb.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

pid_t g_xvfb = 0;
std::string g_workDir;

void cleanUp()
{
    bench::stopProcess(g_xvfb);
    g_xvfb = 0;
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

// Runs one copy of the tool to its first paint; returns the time in ns.
double firstPaintNs(const std::string &program, const std::vector<std::string> &env)
{
    const bench::TimedLaunch child = bench::launchTimed({program}, env, STDOUT_FILENO);
    if (child.pid <= 0)
        fail(child.error);
    std::string text;
    const auto lineEnded = [](const std::string &t) { return t.find('\n') != t.npos; };
    bench::readUntil(child.output, 30, text, lineEnded);
    close(child.output);
    kill(child.pid, SIGKILL); // it ends itself at the first paint; this is for one that hangs
    waitpid(child.pid, nullptr, 0);

    bench::FirstPaint report;
    if (!bench::parseFirstPaint(text, report))
        fail(program + " reported no first paint");
    return report.ns;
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

    const bench::StartedXvfb xvfb = bench::startXvfb();
    g_xvfb = xvfb.pid;
    if (xvfb.display.empty())
        fail(xvfb.error);
    const std::string &display = xvfb.display;
    const std::vector<std::string> env = bench::environmentOn(display, runtime.string());

    const std::string without = (plain / "bench_startup_ours").string();
    const std::string with = (withPlan / "bench_startup_ours").string();
    std::fprintf(stderr, "floor plan (%s, %lld bytes): Xvfb on %s, %d rounds after a warm-up\n", kind.c_str(),
                 static_cast<long long>(fs::file_size(picture)), display.c_str(), runs);
    firstPaintNs(without, env);
    firstPaintNs(with, env);

    std::vector<double> withNs, withoutNs, ratios;
    for (int i = 0; i < runs; ++i) {
        const bool withFirst = i % 2 == 0; // neither always runs right after the other
        const double a = firstPaintNs(withFirst ? with : without, env);
        const double b = firstPaintNs(withFirst ? without : with, env);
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
