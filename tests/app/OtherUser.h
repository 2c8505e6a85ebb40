#pragma once

// Root reads and writes any file, so tests of refused access run their check
// again as the unprivileged user nobody, in a child process.

#include <functional>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

inline bool runningAsRoot()
{
    return geteuid() == 0;
}

constexpr uid_t Nobody = 65534;

// Runs `check` in a child process as the user nobody; its exit code: 0 when
// the check held, 1 when it did not, 2 when the switch of user failed.
inline int runAsNobody(const std::function<bool()> &check)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0)
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
