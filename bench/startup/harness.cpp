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

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

// The processes this program started and must stop, also when it is stopped.
volatile pid_t g_xvfb = 0;
volatile pid_t g_child = 0;
char g_runtimeDir[64] = "";

void stopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) { // up to 5 s (Xvfb takes about 2), then by force
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void cleanUp()
{
    stopProcess(g_child);
    g_child = 0;
    stopProcess(g_xvfb);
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

// Starts Xvfb on a free display it picks itself; returns ":<n>".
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
        // Xvfb goes when this program goes, however it ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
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

    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    const std::int64_t deadline = bench::monotonicNs() + 15'000'000'000;
    while (number.empty() || number.back() != '\n') {
        const int left = int((deadline - bench::monotonicNs()) / 1'000'000);
        if (left <= 0 || poll(&pfd, 1, left) <= 0)
            fail("Xvfb did not report its display");
        char c;
        if (read(fds[0], &c, 1) != 1)
            fail("Xvfb ended before reporting its display");
        number += c;
    }
    close(fds[0]);
    number.pop_back();
    return ":" + number;
}

struct Sample {
    double firstPaintNs = 0;
    double maxRssKib = 0;
};

// Runs `prefix` + program + "--launch-ns=<now>" to its end and returns what
// it wrote on `fd` (stdout or stderr); the other output is dropped. Sets
// `startedPid` to the process id of what it started.
std::string runToEnd(const std::vector<std::string> &prefix, const std::string &program,
                     const std::vector<std::string> &env, int fd, int seconds, pid_t *startedPid = nullptr)
{
    int out[2];
    if (pipe(out) != 0)
        fail("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], fd);
    posix_spawn_file_actions_addopen(&actions, fd == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO, "/dev/null",
                                     O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);

    std::vector<char *> envp;
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    std::vector<std::string> args = prefix;
    args.push_back(program);
    args.emplace_back();
    args.back().reserve(40);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    const std::int64_t launch = bench::monotonicNs();
    args.back() = "--launch-ns=" + std::to_string(launch);
    argv[args.size() - 1] = args.back().data();
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0)
        fail("cannot start " + args.front() + ": " + std::strerror(rc));
    g_child = pid;
    if (startedPid)
        *startedPid = pid;

    std::string text;
    pollfd pfd{out[0], POLLIN, 0};
    const std::int64_t deadline = bench::monotonicNs() + std::int64_t{seconds} * 1'000'000'000;
    for (;;) {
        const int left = int((deadline - bench::monotonicNs()) / 1'000'000);
        if (left <= 0 || poll(&pfd, 1, left) <= 0)
            fail(program + " did not paint within " + std::to_string(seconds) + " s");
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    g_child = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(args.front() + " " + program + " ended with status " + std::to_string(status));
    return text;
}

// Runs one program to its first paint and reads what it reports.
Sample runOnce(const std::string &program, const std::vector<std::string> &env)
{
    const std::string text = runToEnd({}, program, env, STDOUT_FILENO, 30);

    long long ns = 0;
    long kib = 0;
    const char *line = std::strstr(text.c_str(), "first_paint_ns=");
    if (!line || std::sscanf(line, "first_paint_ns=%lld max_rss_kib=%ld", &ns, &kib) != 2)
        fail(program + " reported no first paint");
    return {double(ns), double(kib)};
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

    const std::string display = startXvfb();

    std::strcpy(g_runtimeDir, "/tmp/bench-startup-XXXXXX");
    if (!mkdtemp(g_runtimeDir))
        fail("mkdtemp failed");

    // The children see this environment, the same for both: the private X
    // display, the X11 platform, a private runtime folder.
    std::vector<std::string> env;
    // No session bus either: whether the caller has one (and a screen reader
    // on it) would otherwise change what both programs do at start-up.
    const std::array<std::string, 6> replaced{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                                              "XDG_RUNTIME_DIR=", "XAUTHORITY=", "DBUS_SESSION_BUS_ADDRESS="};
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (std::none_of(replaced.begin(), replaced.end(),
                         [&](const std::string &name) { return entry.rfind(name, 0) == 0; }))
            env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back(std::string("XDG_RUNTIME_DIR=") + g_runtimeDir);

    std::fprintf(stderr, "start-up: Xvfb on %s, %d rounds after a warm-up, alternating\n", display.c_str(), rounds);
    runOnce(ours, env);
    runOnce(reference, env);

    std::vector<double> oursNs, refNs, oursRss, refRss;
    for (int i = 0; i < rounds; ++i) {
        // ABBA order, so neither program always runs right after the other.
        const bool oursFirst = i % 2 == 0;
        for (int k = 0; k < 2; ++k) {
            const bool isOurs = (k == 0) == oursFirst;
            const Sample s = runOnce(isOurs ? ours : reference, env);
            (isOurs ? oursNs : refNs).push_back(s.firstPaintNs);
            (isOurs ? oursRss : refRss).push_back(s.maxRssKib);
            std::fprintf(stderr, "  round %2d %-9s first paint %8.2f ms  max RSS %7.1f MiB\n", i + 1,
                         isOurs ? "ours" : "reference", s.firstPaintNs / 1e6, s.maxRssKib / 1024);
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
