// Start-up with the operator's own floor plan: the time from launch to the
// first painted window of the tool with a floor plan beside it, against the
// same tool with no picture beside it, under a private Xvfb.
//
//   bench_floorplan [--runs N] [--picture KIND]   (21 rounds, plan)
//
// "plan" is a 1920 x 1080 line drawing, as a floor plan exported from a
// drawing program is; "photo" is noisy throughout, the costliest kind of PNG
// to decode. "phone-photo" is a phone's photo of the room, 4032 x 3024 as
// stored, Exif orientation 6 (shown upright, fitted to 305 x 406), noisy as a
// photo is; "scan" a scanned plan, 4960 x 3508 (A4 at 600 dpi), a line
// drawing in a PNG. For those two the rows say when the plan is on screen
// and what the program's peak memory is then, against the same start without
// a plan. The others are files built to harm, and the largest pictures the
// memory bound lets through: "text-bomb", an 8 x 8 PNG with 50 zTXt chunks of
// 7.6 MB each unpacked; "scan-bomb", a 4096 x 4096 progressive JPEG of 20,000
// scans; "near-limit-png", a 7800 x 7800 line drawing; "near-limit-jpeg", a
// progressive 5800 x 5800 one; "overrun-png", 50 bytes whose text chunk says
// 2^31 - 1 bytes follow; "marker-pairs-jpeg", a JPEG of 128 MB (the largest
// file read) made of 22 million pairs of a parameterless marker the decoder
// is given and an empty comment it is not; "chunk-pairs-png", the same with
// empty IDAT and tEXt chunks after the pixels; "alpha-bmp16", a 6688 x 6688 BMP of 16 bits
// with an alpha mask (the largest that a count of 6 bytes a pixel let
// through); "near-limit-alpha-bmp16", 5180 x 5180 of the same (the largest at
// the 10 bytes it takes). For those, the first paint is when the window
// answers (the program waits for the picture at most half a second there),
// and the tool runs on until the picture is read, for its peak memory.
//
// Both copies of the tool (bench_startup_ours, with the first-paint probe)
// run from folders of their own; each round runs both, in alternating order,
// and gives one ratio. The row shows the median of those ratios and their
// spread, so a change of machine load between rounds cancels out.

#include "BenchReport.h"
#include "FloorPlanFiles.h"
#include "PrivateXvfb.h"

#include <QColor>
#include <QFile>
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

struct Run {
    double paintNs = 0;   // launch to the first painted window: it answers from then on
    double settledNs = 0; // launch to the picture read (or refused)
    double peakKib = 0;   // the peak memory by then
};

// Runs one copy of the tool to its first paint, and on until the picture is
// read.
Run launch(const std::string &program, const std::vector<std::string> &env)
{
    const bench::TimedLaunch child = bench::launchTimed({program, "--until-settled"}, env, STDOUT_FILENO);
    if (child.pid <= 0)
        fail(child.error);
    std::string text;
    const auto settled = [](const std::string &t) { return t.find("settled_rss_kib=") != t.npos && t.back() == '\n'; };
    bench::readUntil(child.output, 120, text, settled);
    close(child.output);
    kill(child.pid, SIGKILL); // it ends itself once settled; this is for one that hangs
    waitpid(child.pid, nullptr, 0);

    bench::FirstPaint report;
    long long settledNs = 0;
    long settledKib = 0;
    const char *line = std::strstr(text.c_str(), "settled_ns=");
    if (!bench::parseFirstPaint(text, report) || !line
        || std::sscanf(line, "settled_ns=%lld settled_rss_kib=%ld", &settledNs, &settledKib) != 2)
        fail(program + " reported no first paint or no end of reading");
    return {report.ns, double(settledNs), double(settledKib)};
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
    const std::vector<std::string> kinds = {"plan", "photo", "phone-photo", "scan", "text-bomb", "scan-bomb", "near-limit-png", "near-limit-jpeg",
                                            "overrun-png", "marker-pairs-jpeg", "chunk-pairs-png", "alpha-bmp16",
                                            "near-limit-alpha-bmp16"};
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
        std::string names;
        for (const std::string &name : kinds)
            names += ' ' + name;
        fail("--picture is one of" + names);
    }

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
    const bool jpeg = kind.ends_with("jpeg") || kind == "scan-bomb" || kind == "phone-photo";
    const bool bmp = kind.ends_with("bmp16");
    const std::string picture = (withPlan / (jpeg ? "floorplan.jpg" : bmp ? "floorplan.bmp" : "floorplan.png")).string();
    {
        QFile file(QString::fromStdString(picture));
        const QByteArray bytes = makeFloorPlanFile(kind);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            fail("cannot write " + picture);
    }

    const bench::StartedXvfb xvfb = bench::startXvfb();
    g_xvfb = xvfb.pid;
    if (xvfb.display.empty())
        fail(xvfb.error);
    const std::string &display = xvfb.display;
    const std::vector<std::string> env = bench::environmentOn(display, runtime.string());

    const std::string without = (plain / "bench_startup_ours").string();
    const std::string with = (withPlan / "bench_startup_ours").string();
    const auto fileBytes = static_cast<long long>(fs::file_size(picture));
    std::fprintf(stderr, "floor plan (%s, %lld bytes): Xvfb on %s, %d rounds after a warm-up\n", kind.c_str(), fileBytes,
                 display.c_str(), runs);
    launch(without, env);
    launch(with, env);

    std::vector<Run> withRuns, withoutRuns;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        const bool withFirst = i % 2 == 0; // neither always runs right after the other
        const Run a = launch(withFirst ? with : without, env);
        const Run b = launch(withFirst ? without : with, env);
        withRuns.push_back(withFirst ? a : b);
        withoutRuns.push_back(withFirst ? b : a);
        ratios.push_back(withRuns.back().paintNs / withoutRuns.back().paintNs);
        std::fprintf(stderr, "  round %2d  with %8.2f ms (read at %8.2f ms, peak %7.1f MiB)  without %8.2f ms  ratio %.3f\n",
                     i + 1, withRuns.back().paintNs / 1e6, withRuns.back().settledNs / 1e6,
                     withRuns.back().peakKib / 1024, withoutRuns.back().paintNs / 1e6, ratios.back());
    }
    cleanUp();

    const auto medianOf = [](const std::vector<Run> &list, double Run::*field) {
        std::vector<double> values;
        for (const Run &run : list)
            values.push_back(run.*field);
        return bench::median(values);
    };
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const double ratio = bench::median(ratios);
    const auto quartile = [&](double q) { return sorted[std::size_t(q * double(sorted.size() - 1) + 0.5)]; };
    const std::string spread = bench::format("%.3f×", ratio) + bench::format(" (quartiles %.2f", quartile(0.25))
        + bench::format("–%.2f)", quartile(0.75));
    const double withPaint = medianOf(withRuns, &Run::paintNs), withoutPaint = medianOf(withoutRuns, &Run::paintNs);
    const std::string rounds = " (median of " + std::to_string(runs) + " per-round ratios)";
    if (kind == "plan" || kind == "photo") {
        bench::row("start-up with a 1920 × 1080 floorplan.png (" + kind + ") vs without" + rounds,
                   bench::duration(withPaint), bench::duration(withoutPaint), spread, "≤ 1.3× ref",
                   bench::yesNo(ratio <= 1.3));
        return 0;
    }
    if (kind == "phone-photo" || kind == "scan") {
        const std::string what = kind == "scan" ? "scanned plan, 4960 × 3508 PNG" : "phone photo, 4032 × 3024 JPEG";
        bench::row("start-up with a " + what + " vs without: to the first paint" + rounds, bench::duration(withPaint),
                   bench::duration(withoutPaint), spread, "-", "-");
        const double onScreen = medianOf(withRuns, &Run::settledNs);
        bench::row("  the " + what + " on screen, fitted (median, from launch)", bench::duration(onScreen), "-", "-",
                   "≤ 1 s", bench::yesNo(onScreen <= 1e9));
        const double peak = medianOf(withRuns, &Run::peakKib), peakWithout = medianOf(withoutRuns, &Run::peakKib);
        const bool photo = kind == "phone-photo";
        bench::row("  peak memory with the " + what + " shown vs without (median)", bench::kibibytes(peak),
                   bench::kibibytes(peakWithout), "+" + bench::kibibytes(peak - peakWithout),
                   photo ? "≤ ref + 32 MiB" : "< 512 MiB",
                   bench::yesNo(photo ? peak - peakWithout <= 32 * 1024 : peak < 512 * 1024));
        return 0;
    }
    // The window answers from its first paint on; the target is on the time
    // the picture adds to it, and on the peak memory once it is read.
    const std::string title = "floor plan " + kind + " (" + bench::format("%.1f MB", double(fileBytes) / 1e6)
        + "): launch to an answering window vs without" + rounds;
    const double added = withPaint - withoutPaint;
    bench::row(title, bench::duration(withPaint), bench::duration(withoutPaint), spread,
               "≤ 1 s more than ref", bench::yesNo(added <= 1e9));
    const double peak = medianOf(withRuns, &Run::peakKib), peakWithout = medianOf(withoutRuns, &Run::peakKib);
    bench::row("floor plan " + kind + ": peak memory once read (median; read " + bench::duration(medianOf(withRuns, &Run::settledNs))
                   + " after launch)",
               bench::kibibytes(peak), bench::kibibytes(peakWithout), bench::ratio(peak, peakWithout), "< 512 MiB",
               bench::yesNo(peak < 512 * 1024));
    return 0;
}
