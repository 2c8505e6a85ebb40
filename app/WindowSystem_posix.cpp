/*
 * Nothing has to be set up here before the application starts; a failed start becomes one line on
 * standard error, made from the program's file name and the two display variables.
 */
#include "WindowSystem.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string environmentValue(const char *name)
{
    const char *value = std::getenv(name);
    // An unset variable and one set to nothing both give an empty string, so the caller tests only
    // empty().
    return value ? value : "";
}

} // namespace

void PrepareWindowSystem()
{
}

void ReportFailedStart(const char *programPath, const QString &, const QStringList &)
{
    // What fails here is the connection to a display; the toolkit's own
    // words (a list of platform plugins) would not tell the user which.
    const std::string programName = programPath && *programPath
        ? std::filesystem::path(programPath).filename().string()
        : std::string("cafelayout");
    const std::string display = environmentValue("DISPLAY");
    const std::string wayland = environmentValue("WAYLAND_DISPLAY");
    std::string line = programName + ": needs a graphical display: ";
    if (display.empty() && wayland.empty()) {
        line += "neither DISPLAY nor WAYLAND_DISPLAY is set";
    } else {
        line += "cannot open ";
        // With DISPLAY empty and WAYLAND_DISPLAY at wayland-0 this adds:
        // WAYLAND_DISPLAY="wayland-0", and DISPLAY is not set.
        line += display.empty() ? "WAYLAND_DISPLAY=\"" + wayland + "\", and DISPLAY is not set"
              : wayland.empty() ? "DISPLAY=\"" + display + "\", and WAYLAND_DISPLAY is not set"
                                : "DISPLAY=\"" + display + "\" or WAYLAND_DISPLAY=\"" + wayland + "\"";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    // Skips destructors and exit handlers, and may leave streams unflushed, hence the fflush
    // before it.
    std::_Exit(1);
}
