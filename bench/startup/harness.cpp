// Start-up benchmark: the time from launch to the first painted window, and
// the peak memory (max RSS) at that moment, of the tool and of a minimal Qt
// Widgets reference, side by side under a private Xvfb; then the instructions
// each program runs, counted by callgrind, a figure that does not move with
// the machine's load: to its first paint, and to its first rest (the event
// loop about to wait, nothing left to do), beside three references:
//   - the minimal Qt window (bench_startup_reference), whose label names no
//     font, so fontconfig searches a fallback for its Chinese text;
//   - the same window whose one label names the window's font
//     (bench_startup_reference_named): the least Qt pays for this text;
//   - a plain X11 window drawing that label with Xft and fontconfig
//     (bench_startup_plain_xft, C, no toolkit): the floor below Qt.
//
//   bench_startup [--rounds N]     (N defaults to 41)
//
// The two programs (bench_startup_ours, bench_startup_reference, beside this
// one) run in rounds, one of each per round in alternating order, after one
// warm-up run each. Each round gives a ratio, ours over the reference; the
// figure is the median of those ratios, shown with their interquartile range.
// The launch time is CLOCK_MONOTONIC read just before posix_spawn and passed
// to the child, which reads the same clock at its first paint: exec and
// dynamic loading are counted, and the clock has nanosecond resolution (the
// process start time in /proc is kept in 10 ms clock ticks, too coarse here).

#include "BenchReport.h"
#include "PrivateXvfb.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The processes this program started and must stop, also when it is stopped.
volatile pid_t g_xvfb = 0;
volatile pid_t g_child = 0;
char g_runtimeDir[64] = "";

void cleanUp()
{
    bench::stopProcess(g_child);
    g_child = 0;
    bench::stopProcess(g_xvfb);
    g_xvfb = 0;
    if (g_runtimeDir[0]) {
        std::error_code ignored;
        std::filesystem::remove_all(g_runtimeDir, ignored);
        g_runtimeDir[0] = 0;
    }
}

void onSignal(int sig)
{
    if (g_child > 0)
        kill(g_child, SIGKILL);
    if (g_xvfb > 0)
        kill(g_xvfb, SIGTERM); // it goes in a moment; it also gets the parent-death signal
    if (g_runtimeDir[0])
        rmdir(g_runtimeDir);
    signal(sig, SIG_DFL);
    raise(sig);
}

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "bench_startup: %s\n", message.c_str());
    cleanUp();
    std::exit(1);
}

// Runs `prefix` + program + "--launch-ns=<now>" to its end and returns what
// it wrote on `fd` (stdout or stderr); the other output is dropped. Sets
// `startedPid` to the process id of what it started.
std::string runToEnd(const std::vector<std::string> &prefix, const std::string &program,
                     const std::vector<std::string> &env, int fd, int seconds, pid_t *startedPid = nullptr,
                     const std::vector<std::string> &args = {})
{
    std::vector<std::string> command = prefix;
    command.push_back(program);
    command.insert(command.end(), args.begin(), args.end());
    const bench::TimedLaunch child = bench::launchTimed(command, env, fd);
    if (child.pid <= 0)
        fail(child.error);
    g_child = child.pid;
    if (startedPid)
        *startedPid = child.pid;

    std::string text;
    const auto never = [](const std::string &) { return false; }; // all it writes, up to its end
    const bool inTime = bench::readUntil(child.output, seconds, text, never);
    close(child.output);
    if (!inTime)
        fail(program + " did not paint within " + std::to_string(seconds) + " s");
    int status = 0;
    waitpid(child.pid, &status, 0);
    g_child = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(command.front() + " " + program + " ended with status " + std::to_string(status));
    return text;
}

// Runs one program to its first paint and reads what it reports.
bench::FirstPaint runOnce(const std::string &program, const std::vector<std::string> &env)
{
    bench::FirstPaint report;
    if (!bench::parseFirstPaint(runToEnd({}, program, env, STDOUT_FILENO, 30), report))
        fail(program + " reported no first paint");
    return report;
}

// The instructions one program runs from its start to its first paint (or,
// given "--until-idle", to its first rest), as callgrind counts them; 0 when
// valgrind is not installed.
double countInstructions(const std::string &program, const std::vector<std::string> &env,
                         const std::vector<std::string> &args = {})
{
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0)
        return 0;
    const std::string out = std::string(g_runtimeDir) + "/callgrind.out.%p";
    pid_t pid = 0;
    const std::string text = runToEnd({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out}, program,
                                      env, STDERR_FILENO, 600, &pid, args);
    std::filesystem::remove_all(g_runtimeDir + std::string("/callgrind.out.") + std::to_string(pid));
    // Each process that valgrind followed reports its own count, a child
    // forked by Qt on the way (one that starts a session bus) included;
    // the program's own line carries its process id.
    const std::string line = "==" + std::to_string(pid) + "== Collected : ";
    const std::size_t at = text.find(line);
    if (at == std::string::npos)
        fail("callgrind counted nothing for " + program);
    return std::strtod(text.c_str() + at + line.size(), nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 41;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
    }

    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string ours = (here / "bench_startup_ours").string();
    const std::string reference = (here / "bench_startup_reference").string();
    const std::string named = (here / "bench_startup_reference_named").string();
    const std::string plainXft = (here / "bench_startup_plain_xft").string();
    for (const std::string &p : {ours, reference, named, plainXft}) {
        if (access(p.c_str(), X_OK) != 0)
            fail("missing " + p);
    }

    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        signal(sig, onSignal);
    std::atexit(cleanUp);

    const bench::StartedXvfb xvfb = bench::startXvfb();
    g_xvfb = xvfb.pid;
    if (xvfb.display.empty())
        fail(xvfb.error);
    const std::string &display = xvfb.display;

    std::strcpy(g_runtimeDir, "/tmp/bench-startup-XXXXXX");
    if (!mkdtemp(g_runtimeDir))
        fail("mkdtemp failed");

    // The children see this environment, the same for both: the private X
    // display, the X11 platform, a private runtime folder, no session bus.
    const std::vector<std::string> env = bench::environmentOn(display, g_runtimeDir);

    std::fprintf(stderr, "start-up: Xvfb on %s, %d rounds after a warm-up, alternating\n", display.c_str(), rounds);
    runOnce(ours, env);
    runOnce(reference, env);

    std::vector<double> oursNs, refNs, oursRss, refRss;
    for (int i = 0; i < rounds; ++i) {
        // ABBA order, so neither program always runs right after the other.
        const bool oursFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == oursFirst;
            const bench::FirstPaint s = runOnce(isOurs ? ours : reference, env);
            (isOurs ? oursNs : refNs).push_back(s.ns);
            (isOurs ? oursRss : refRss).push_back(s.maxRssKib);
            std::fprintf(stderr, "  round %2d %-9s first paint %8.2f ms  max RSS %7.1f MiB\n", i + 1,
                         isOurs ? "ours" : "reference", s.ns / 1e6, s.maxRssKib / 1024);
        }
    }

    std::fprintf(stderr, "start-up: counting instructions with callgrind\n");
    struct Counted {
        const char *name;
        std::string program;
        double toPaint = 0;
        double toRest = 0;
    };
    Counted counted[] = {{"ours", ours},
                         {"the minimal Qt window", reference},
                         {"the minimal Qt window naming its font", named},
                         {"a plain X11 window with Xft", plainXft}};
    for (Counted &c : counted) {
        c.toPaint = countInstructions(c.program, env);
        c.toRest = countInstructions(c.program, env, {"--until-idle"});
        std::fprintf(stderr, "  %s: %.0f instructions to first paint, %.0f to rest\n", c.name, c.toPaint, c.toRest);
    }
    cleanUp();

    const std::vector<double> timeRatios = bench::roundRatios(oursNs, refNs);
    const std::vector<double> memoryRatios = bench::roundRatios(oursRss, refRss);
    const std::string n = " (" + std::to_string(rounds) + " rounds)";
    bench::row("start-up: launch to first painted window" + n, bench::duration(bench::median(oursNs)),
               bench::duration(bench::median(refNs)), bench::ratioWithSpread(timeRatios),
               "≤ 1.05× ref", bench::yesNo(bench::median(timeRatios) <= 1.05));
    bench::row("start-up: peak memory (max RSS) at first paint" + n, bench::kibibytes(bench::median(oursRss)),
               bench::kibibytes(bench::median(refRss)), bench::ratioWithSpread(memoryRatios), "≤ 1.1× ref",
               bench::yesNo(bench::median(memoryRatios) <= 1.1));
    // Instructions to first paint and to rest, against each reference; the
    // targets: no more than the minimal Qt window pays, 0.6 times what the one
    // naming its font pays, and within 1.3 times the plain X11 window.
    const Counted &mine = counted[0];
    const struct {
        const Counted &reference;
        const char *target;
        double bound;
    } targets[] = {{counted[1], "≤ 1× ref", 1.0}, {counted[2], "≤ 0.6× ref", 0.6}, {counted[3], "≤ 1.3× ref", 1.3}};
    for (const auto &t : targets) {
        for (const bool toRest : {false, true}) {
            const std::string what = std::string("start-up: instructions to ") + (toRest ? "rest" : "first paint") +
                " (callgrind), against " + t.reference.name;
            const double ourCount = toRest ? mine.toRest : mine.toPaint;
            const double refCount = toRest ? t.reference.toRest : t.reference.toPaint;
            if (ourCount <= 0 || refCount <= 0) {
                bench::row(what, "valgrind is not installed", "-", "-", t.target, "NO");
                continue;
            }
            bench::row(what, bench::instructions(ourCount), bench::instructions(refCount),
                       bench::ratio(ourCount, refCount), t.target,
                       t.bound > 0 ? bench::yesNo(ourCount <= t.bound * refCount) : "-");
        }
    }
    return 0;
}
