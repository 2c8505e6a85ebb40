#include "WindowSystem.h"

#include "ShellText.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QString executablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size())
            return QString::fromWCharArray(path.data(), int(length));
        path.resize(path.size() * 2);
    }
}

// Kept in the Application log under the program's name, where Windows keeps
// the failures of programs; Event Viewer shows it there.
void writeToEventLog(const QString &source, const QString &text)
{
    const HANDLE log = RegisterEventSourceW(nullptr, reinterpret_cast<const wchar_t *>(source.utf16()));
    if (!log)
        return;
    const wchar_t *strings[] = {reinterpret_cast<const wchar_t *>(text.utf16())};
    ReportEventW(log, EVENTLOG_ERROR_TYPE, 0, 0, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(log);
}

} // namespace

void PrepareWindowSystem()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

void ReportFailedStart(const char *, const QString &reason, const QStringList &earlier)
{
    // The caption the program's boxes have: its name, as Windows shows the
    // file (the command line's copy of it may have lost its Chinese).
    const QString title = QString::fromStdString(layout::applicationTitle(executablePath().toStdString()));
    const QString text = QString::fromUtf8("程式無法啟動。\n\n%1").arg(reason.trimmed());
    QStringList logged{text};
    if (!earlier.isEmpty())
        logged << QString() << earlier;
    writeToEventLog(title, logged.join('\n'));
    // Started from a console with its output redirected, it is there too.
    std::fprintf(stderr, "%s: %s\n", title.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stderr);
    // When no platform plugin can start, Qt has already said so in a box of
    // its own, captioned with the program's name; a second box would only
    // repeat it.
    const bool shownByQt = reason.startsWith(QLatin1String("This application failed to start because"));
    if (!shownByQt) {
        MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.utf16()),
                    reinterpret_cast<const wchar_t *>(title.utf16()), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    }
    std::_Exit(1);
}
