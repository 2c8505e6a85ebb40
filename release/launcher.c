/* The Linux release's `cafelayout`: checks that the system's C library is
 * new enough for the program and the libraries in lib/, then runs the
 * program, cafelayout.bin beside it (symbolic links resolved), with the same
 * arguments and environment, argv[0] included, so the program still names
 * itself as started and finds sys.ini, qt.conf and lib/ beside its own file.
 *
 * Without the check a system whose glibc is too old gets one loader line per
 * missing symbol version, dozens of them, and status 1, the status of "no
 * display" as well. The check asks the C library itself: libc.so.6, run as a
 * program, prints its version, on every glibc, and glibc puts it in the same
 * folder as the dynamic loader that would load the program. Linked
 * statically, so that it runs whatever C library the system has.
 *
 * The build gives NEEDED_GLIBC_MAJOR and NEEDED_GLIBC_MINOR: the newest
 * GLIBC_x.y symbol version that a shipped file asks for.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#if !defined(NEEDED_GLIBC_MAJOR) || !defined(NEEDED_GLIBC_MINOR)
#error "NEEDED_GLIBC_MAJOR and NEEDED_GLIBC_MINOR must be given"
#endif

/* The program's interpreter: the x86-64 ABI's fixed path. */
static const char LOADER[] = "/lib64/ld-linux-x86-64.so.2";
static const char PROGRAM[] = "cafelayout.bin";

static const char *name = "cafelayout";

static void fail(const char *line)
{
    fprintf(stderr, "%s: %s\n", name, line);
    exit(1);
}

/* What the C library beside the loader prints when run:
 * "GNU C Library (...) stable release version 2.36." Returns 0 and fills
 * major and minor, or -1 when it cannot be told. */
static int libc_version(const char *loader, int *major, int *minor)
{
    char libc[PATH_MAX];
    if (!realpath(loader, libc) || strlen(libc) + sizeof "libc.so.6" > sizeof libc)
        return -1;
    strcpy(strrchr(libc, '/') + 1, "libc.so.6");
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return -1;
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(pipe_ends[1], STDOUT_FILENO);
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        close(pipe_ends[0]);
        execl(libc, libc, (char *)NULL);
        _exit(127);
    }
    close(pipe_ends[1]);
    char text[4096];
    size_t length = 0;
    ssize_t got;
    while (length < sizeof text - 1 &&
           ((got = read(pipe_ends[0], text + length, sizeof text - 1 - length)) > 0 || (got < 0 && errno == EINTR)))
        length += got > 0 ? (size_t)got : 0;
    text[length] = '\0';
    close(pipe_ends[0]);
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const char *found = strstr(text, "release version ");
    return found && sscanf(found, "release version %d.%d", major, minor) == 2 ? 0 : -1;
}

int main(int argc, char **argv)
{
    (void)argc;
    if (argv[0] && *argv[0]) {
        const char *slash = strrchr(argv[0], '/');
        name = slash ? slash + 1 : argv[0];
    }

    char line[PATH_MAX + 200];
    char needed[32];
    snprintf(needed, sizeof needed, "%d.%d", NEEDED_GLIBC_MAJOR, NEEDED_GLIBC_MINOR);
    if (access(LOADER, X_OK) != 0) {
        snprintf(line, sizeof line, "needs the GNU C library (glibc) %s or later; this system has none (no %s)",
                 needed, LOADER);
        fail(line);
    }
    int major, minor;
    if (libc_version(LOADER, &major, &minor) == 0 &&
        (major < NEEDED_GLIBC_MAJOR || (major == NEEDED_GLIBC_MAJOR && minor < NEEDED_GLIBC_MINOR))) {
        snprintf(line, sizeof line, "needs the GNU C library (glibc) %s or later; this system has %d.%d",
                 needed, major, minor);
        fail(line);
    }

    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - sizeof PROGRAM);
    if (length <= 0 || (size_t)length >= sizeof self - sizeof PROGRAM) {
        snprintf(line, sizeof line, "cannot find its own folder: /proc/self/exe: %s", strerror(errno));
        fail(line);
    }
    self[length] = '\0';
    strcpy(strrchr(self, '/') + 1, PROGRAM);
    execv(self, argv);
    snprintf(line, sizeof line, "cannot start %s: %s", self, strerror(errno));
    fail(line);
}
