/*
 * Gives timed programs an X server of their own. The display name from startXvfb goes into
 * environmentOn, whose result launchTimed hands to the program it spawns; readUntil can then
 * gather the piped output, in which parseFirstPaint finds the figures. The caller owns what it
 * gets back: a nonzero pid is for stopProcess, and the output descriptor is for the caller to
 * close.
 */
#include "PrivateXvfb.h"

#include "BenchReport.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

bool readUntil(int fd, int seconds, std::string &text, bool (*complete)(const std::string &))
{
    pollfd pfd{fd, POLLIN, 0};
    // One deadline covers all the reads: poll gets only the time still left, so a writer that
    // trickles bytes cannot stretch the wait.
    const std::int64_t deadline = monotonicNs() + std::int64_t{seconds} * 1'000'000'000;
    while (!complete(text)) {
        const int left = int((deadline - monotonicNs()) / 1'000'000);
        if (left <= 0 || poll(&pfd, 1, left) <= 0)
            return false;
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // End of file and a read error also lead to true, so a caller has to check the text
        // itself, as startXvfb does.
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    return true;
}

void stopProcess(pid_t pid)
{
    // kill() takes 0 or a negative number as a process group, so a pid that was never set must not
    // reach it.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        // Returns 0 while the child still runs, and reaps it once it has ended; 500 tries 10 ms
        // apart make the 5 s.
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

StartedXvfb startXvfb()
{
    StartedXvfb xvfb;
    int fds[2];
    if (pipe(fds) != 0) {
        xvfb.error = "pipe failed";
        return xvfb;
    }
    // Read before the fork, because the death signal covers only a parent that ends after prctl;
    // the child compares to catch an earlier end.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        xvfb.error = "fork failed";
        return xvfb;
    }
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) // this program ended before the line above
            _exit(1);
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        dup2(devnull, STDERR_FILENO);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char *>(nullptr));
        // Reached only when exec fails; ending closes the child's write end, which the parent sees
        // as end of file.
        _exit(127);
    }
    xvfb.pid = pid;
    // While this copy stayed open, an Xvfb that died would give no end of file, and the wait would
    // last the full 15 s.
    close(fds[1]);

    // The display number comes with a line end once the server is ready.
    std::string number;
    const auto lineEnded = [](const std::string &t) { return !t.empty() && t.back() == '\n'; };
    const bool inTime = readUntil(fds[0], 15, number, lineEnded);
    close(fds[0]);
    // The pid stays set on this path, so the caller still has a process to stop.
    if (!lineEnded(number)) {
        xvfb.error = inTime ? "Xvfb ended before reporting its display" : "Xvfb did not report its display";
        return xvfb;
    }
    number.pop_back();
    xvfb.display = ":" + number;
    return xvfb;
}

std::vector<std::string> environmentOn(const std::string &display, const std::string &runtimeDir)
{
    // The "=" makes each prefix match a whole variable name: DISPLAY= does not match DISPLAY_X=1.
    const std::array<std::string, 6> replaced{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=",
                                              "XDG_RUNTIME_DIR=", "XAUTHORITY=", "DBUS_SESSION_BUS_ADDRESS="};
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (std::none_of(replaced.begin(), replaced.end(),
                         [&](const std::string &name) { return entry.rfind(name, 0) == 0; }))
            env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    return env;
}

TimedLaunch launchTimed(std::vector<std::string> command, const std::vector<std::string> &env, int fd)
{
    TimedLaunch launch;
    int out[2];
    if (pipe(out) != 0) {
        launch.error = "pipe failed";
        return launch;
    }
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

    command.emplace_back(); // the launch time, read last, just before the spawn
    std::vector<char *> argv;
    for (std::string &a : command)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    command.back() = "--launch-ns=" + std::to_string(monotonicNs());
    // The assignment may have moved the string's text, so its pointer is taken again; for a
    // command of one word this is argv[1], before the closing null.
    argv[command.size() - 1] = command.back().data();
    const int rc = posix_spawnp(&launch.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy closed, the reader gets end of file once the program's side is
    // closed.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        launch.pid = 0;
        launch.error = "cannot start " + command.front() + ": " + std::strerror(rc);
        return launch;
    }
    launch.output = out[0];
    return launch;
}

bool parseFirstPaint(const std::string &text, FirstPaint &report)
{
    long long ns = 0;
    long kib = 0;
    const char *line = std::strstr(text.c_str(), "first_paint_ns=");
    // Both numbers must be there, otherwise report is left as it was.
    if (!line || std::sscanf(line, "first_paint_ns=%lld max_rss_kib=%ld", &ns, &kib) != 2)
        return false;
    report = {double(ns), double(kib)};
    return true;
}

} // namespace bench
