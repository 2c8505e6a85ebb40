#pragma once

// What starting the window system takes, and what a start that fails tells
// the user, differ between the systems the program is built for; one function
// each, WindowSystem_posix.cpp and WindowSystem_windows.cpp hold the two
// implementations, and the build picks one.

#include <QString>
#include <QStringList>

// Sets how the window system is started, before the application object
// exists. On Windows, Qt's FreeType font engine: Windows' own engine draws
// the window's small texts (13 pixels) thin and grey, FreeType as dark and
// crisp as on Linux. Nothing elsewhere. A platform named in QT_QPA_PLATFORM
// is kept as it is.
void PrepareWindowSystem();

// The window system cannot be started: tells the user so, with the toolkit's
// last word (`reason`) and what it said before (`earlier`), then ends the
// program with status 1. On Linux one line on standard error names the
// display that is missing or does not answer; on Windows, where a windowed
// program has no console, an error box says it (Qt's own when no platform
// plugin can start), and the Windows event log (Application) keeps it.
[[noreturn]] void ReportFailedStart(const char *programPath, const QString &reason, const QStringList &earlier);
