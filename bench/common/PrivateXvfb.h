#pragma once

// What the benchmarks that time a program from its launch to its first
// painted window share: a private Xvfb, the environment the programs see on
// it, their launch with the launch time on the command line, reading what
// they report, and stopping them. Every wait has a deadline, so a program
// that hangs fails the benchmark instead of stalling `make bench`.

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

// Reads from `fd`, appending to `text`, until `complete(text)` holds or the
// writer closes its end. Returns false when `seconds` ran out first.
bool readUntil(int fd, int seconds, std::string &text, bool (*complete)(const std::string &));

// Asks a process to end, and ends it by force if it is still there after 5 s
// (Xvfb takes about 2).
void stopProcess(pid_t pid);

struct StartedXvfb {
    pid_t pid = 0; // 0 when Xvfb could not be started; else to be stopped
    std::string display; // ":<n>", or empty with `error` saying why
    std::string error;
};

// Starts Xvfb on a free display it picks itself and reports once it accepts
// connections (-displayfd): no guessed display number can collide with
// another server. Xvfb ends with this program, however it ends.
StartedXvfb startXvfb();

// The environment for a program on `display`: this program's own, without
// what would send it to another display or to the caller's session bus
// (whether that has a screen reader on it would change what a program does
// at start-up), with the X11 platform and `runtimeDir` as its runtime folder.
std::vector<std::string> environmentOn(const std::string &display, const std::string &runtimeDir);

struct TimedLaunch {
    pid_t pid = 0; // 0 when it could not be started, with `error` saying why
    int output = -1; // the read end of a pipe from the chosen output
    std::string error;
};

// Starts `command` with "--launch-ns=<n>" added: CLOCK_MONOTONIC read just
// before the spawn, which the program's first-paint probe reads again at its
// first paint, so exec and dynamic loading are counted. Its output `fd`
// (stdout or stderr) goes to a pipe, the other one is dropped.
TimedLaunch launchTimed(std::vector<std::string> command, const std::vector<std::string> &env, int fd);

// What the first-paint probe reports, from the "first_paint_ns=… max_rss_kib=…"
// line in `text`; false when there is no such line.
struct FirstPaint {
    double ns = 0;
    double maxRssKib = 0;
};
bool parseFirstPaint(const std::string &text, FirstPaint &report);

} // namespace bench
