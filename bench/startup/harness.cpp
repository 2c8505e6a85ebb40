// Start-up benchmark: the time from launch to the first painted window, and
// the peak memory (max RSS) at that moment, of the tool and of a minimal Qt
// Widgets reference, side by side under a private Xvfb; then the instructions
// each runs to its first paint, counted by callgrind, a figure that does not
// move with the machine's load.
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
                     const std::vector<std::string> &env, int fd, int seconds, pid_t *startedPid = nullptr)
{
    std::vector<std::string> command = prefix;
    command.push_back(program);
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

// The instructions one program runs from its start to its first paint, as
// callgrind counts them; 0 when valgrind is not installed.
double countInstructions(const std::string &program, const std::vector<std::string> &env)
{
    if (std::system("command -v valgrind >/dev/null 2>&1") != 0)
        return 0;
    const std::string out = std::string(g_runtimeDir) + "/callgrind.out.%p";
    pid_t pid = 0;
    const std::string text = runToEnd({"valgrind", "--tool=callgrind", "--callgrind-out-file=" + out}, program,
                                      env, STDERR_FILENO, 600, &pid);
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
    for (const std::string &p : {ours, reference}) {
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
    const double oursInstr = countInstructions(ours, env);
    const double refInstr = countInstructions(reference, env);
    std::fprintf(stderr, "  instructions to first paint: ours %.0f, reference %.0f\n", oursInstr, refInstr);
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
    if (refInstr > 0) {
        bench::row("start-up: instructions to first paint (callgrind)", bench::instructions(oursInstr),
                   bench::instructions(refInstr), bench::ratio(oursInstr, refInstr), "≤ 1× ref",
                   bench::yesNo(oursInstr <= refInstr));
    } else {
        bench::row("start-up: instructions to first paint (callgrind)", "valgrind is not installed", "-", "-",
                   "≤ 1× ref", "NO");
    }
    return 0;
}
