// Holds a file open as another program would for a moment (a virus scanner,
// an indexer, a backup tool), for the layout file's tests of the Windows
// build. Plain Win32, so it starts fast under Wine.
//
//   filehold <file> <sharing> <milliseconds>
//
// Waits for a line on its standard input, then opens the file for reading,
// sharing it as <sharing> says: none, read, read-write or read-write-delete
// (FILE_SHARE_READ, _WRITE, _DELETE). Prints "holding" once it holds the
// file, keeps it open for <milliseconds>, closes it and prints "released".
// Exits 0, or 1 when the file could not be opened (printing the error), or
// 2 when called wrongly.
#include <windows.h>

#include <cwchar>
#include <string>

namespace {

void say(const std::string &line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

void awaitLine()
{
    char c = 0;
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got == 1 && c != '\n') {
    }
}

bool sharingOf(const std::wstring &name, DWORD &sharing)
{
    if (name == L"none")
        sharing = 0;
    else if (name == L"read")
        sharing = FILE_SHARE_READ;
    else if (name == L"read-write")
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    else if (name == L"read-write-delete")
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    else
        return false;
    return true;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    DWORD sharing = 0;
    if (argc != 4 || !sharingOf(argv[2], sharing)) {
        say("usage: filehold <file> <none|read|read-write|read-write-delete> <milliseconds>");
        return 2;
    }
    const DWORD milliseconds = DWORD(std::wcstoul(argv[3], nullptr, 10));

    awaitLine();
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        say("cannot open: error " + std::to_string(GetLastError()));
        return 1;
    }
    say("holding");
    Sleep(milliseconds);
    CloseHandle(file);
    say("released");
    return 0;
}
