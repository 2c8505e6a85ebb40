// Our reader of the layout file beside Windows' own profile reader
// (GetPrivateProfileStringA, as the layout file's first users read it), on a
// table of files as people edit them by hand: each file is written, the same
// key read through both, and the two values compared as the window would show
// them (UTF-8). Plain Win32 and the layout library: run under Wine, with the
// ANSI code page 950 (Big5) of a Traditional Chinese Windows.
//
//   profile_peer            runs the table; exits 1 if a row disagrees
//
// Then our writer's updates of a few such files, each read back through the
// profile reader, which must read the value written.
//
// A row may differ on purpose. Where Windows itself reads a file otherwise
// than Wine (the reader here), the row says so and which reading we keep.
#include "IniDocument.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using layout::IniDocument;

constexpr const char *Missing = "<missing>";
// The buffer the original program reads a value into: a value is cut to 2047.
constexpr DWORD ValueBuffer = 2048;

enum class Kind {
    Same,             // our reader gives what the profile reader gives
    WindowsDiffers,   // so does ours; Windows itself differs from Wine here
    WindowsUnknown,   // so does ours; whether Windows reads it so too is not known
    OursDiffers,      // ours gives `ours` on purpose, said why in `note`
};

struct Row {
    const char *name; // or, when null, `label`
    std::string file;
    std::string section;
    std::string key;
    Kind kind = Kind::Same;
    const char *note = "";
    std::string ours = {}; // UTF-8, for OursDiffers
    std::string label = {};
};

std::string utf16le(const std::u16string &text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    return bytes;
}

std::string utf16be(const std::u16string &text)
{
    std::string bytes = "\xFE\xFF";
    for (const char16_t unit : text) {
        bytes += char(unit >> 8);
        bytes += char(unit & 0xFF);
    }
    return bytes;
}

std::vector<Row> table()
{
    const std::string longValue = [] {
        std::string text;
        for (int i = 0; i < 5000; ++i)
            text += char('a' + i % 26);
        return text;
    }();
    const std::string big5Caption = "\xA5\x5D\xB4\x5B" "1";                 // 包廂1 in Big5
    const std::string utf8Caption = "\xE5\x8C\x85\xE5\xBB\x82" "1";         // 包廂1 in UTF-8
    const std::u16string wideCaption = u"\u5305\u5EC2" u"1";                 // 包廂1
    std::vector<Row> rows{
        // Encodings, with and without a byte-order mark.
        {"no mark, CR LF", "[sys]\r\ncount=3\r\n", "sys", "count"},
        {"no mark, Big5 caption (code page 950)", "[PC1]\r\nCaption=" + big5Caption + "\r\n", "PC1", "Caption"},
        {"no mark, Big5 value ending in 5C", "[PC1]\r\nNote=\xA5\\\r\nx=1\r\n", "PC1", "Note"},
        {"UTF-8 mark", "\xEF\xBB\xBF[sys]\r\ncount=3\r\n", "sys", "count", Kind::WindowsDiffers,
         "Windows takes the mark for part of the first line and loses [sys]; we read it, as Wine does, so "
         "an editor's UTF-8 file loads"},
        {"UTF-8 mark, Chinese caption", "\xEF\xBB\xBF[sys]\r\n[PC1]\r\nCaption=" + utf8Caption + "\r\n", "PC1",
         "Caption", Kind::WindowsDiffers, "Windows reads no UTF-8 mark (see above)"},
        {"UTF-16 LE mark (Notepad's Unicode)", utf16le(u"[sys]\r\ncount=3\r\n"), "sys", "count"},
        {"UTF-16 LE, Chinese caption", utf16le(u"[PC1]\r\nCaption=" + wideCaption + u"\r\n"), "PC1", "Caption"},
        {"UTF-16 LE, quoted, LF ends", utf16le(u"[PC1]\nLeft = \"65\" \n"), "PC1", "Left"},
        {"UTF-16 LE, second section", utf16le(u"[sys]\r\ncount=3\r\n[PC1]\r\nTop=7\r\n"), "PC1", "Top"},
        {"UTF-16 BE mark", utf16be(u"[sys]\r\ncount=3\r\n"), "sys", "count", Kind::WindowsDiffers,
         "Windows reads no UTF-16 BE; we read it and write it back as it is, so it is never corrupted"},
        // Quotes: one matching pair comes off.
        {"double quotes", "[PC1]\r\nLeft=\"65\"\r\n", "PC1", "Left"},
        {"single quotes", "[PC1]\r\nCaption='PC1'\r\n", "PC1", "Caption"},
        {"quotes after blanks", "[PC1]\r\nCaption = \t\"PC1\" \t\r\n", "PC1", "Caption"},
        {"blanks inside quotes", "[PC1]\r\nCaption=\" P C \"\r\n", "PC1", "Caption"},
        {"empty quotes", "[PC1]\r\nCaption=\"\"\r\n", "PC1", "Caption"},
        {"a lone quote", "[PC1]\r\nCaption=\"\r\n", "PC1", "Caption"},
        {"an unclosed quote", "[PC1]\r\nCaption=\"PC1\r\n", "PC1", "Caption"},
        {"unmatched quotes", "[PC1]\r\nCaption=\"PC1'\r\n", "PC1", "Caption"},
        {"two pairs", "[PC1]\r\nCaption=\"\"PC1\"\"\r\n", "PC1", "Caption"},
        {"quotes inside", "[PC1]\r\nCaption=P\"C\"1\r\n", "PC1", "Caption"},
        {"quoted count", "[sys]\r\ncount=\"4\"\r\n", "sys", "count"},
        {"quoted, 2046 inside", "[PC1]\r\nCaption=\"" + longValue.substr(0, 2046) + "\"\r\n", "PC1", "Caption"},
        {"quoted, 3000 inside", "[PC1]\r\nCaption=\"" + longValue.substr(0, 3000) + "\"\r\n", "PC1", "Caption"},
        // Blanks and tabs.
        {"blanks and tabs around", "\t [\t PC1 ] \r\n \t Left \t=\t 65 \t \r\n", "PC1", "Left"},
        {"inner blanks kept", "[PC1]\r\nCaption = PC 1  2 \r\n", "PC1", "Caption"},
        {"empty value", "[PC1]\r\nCaption=\r\n", "PC1", "Caption"},
        {"value after the first =", "[PC1]\r\nCaption=a=b\r\n", "PC1", "Caption"},
        {"missing key", "[PC1]\r\nLeft=1\r\n", "PC1", "Top"},
        {"missing section", "[PC1]\r\nLeft=1\r\n", "PC2", "Left"},
        {"names in any case", "[SYS]\r\nCOUNT=3\r\n", "sys", "count"},
        {"text after the ]", "[PC1]junk\r\nLeft=65\r\n", "PC1", "Left"},
        {"key before any section", "Left=1\r\n[PC1]\r\nTop=2\r\n", "PC1", "Left"},
        // Comments.
        {"; comment", "[PC1]\r\n;Left=1\r\nLeft=2\r\n", "PC1", "Left"},
        {"; comment after blanks", "[PC1]\r\n  ;Left=1\r\n", "PC1", "Left"},
        {"# line", "[PC1]\r\n#Left=1\r\n", "PC1", "#Left", Kind::OursDiffers,
         "# starts a comment for us too; the profile reader reads a key named #Left, which Load never asks for",
         Missing},
        // Duplicates: the first counts.
        {"repeated key", "[PC1]\r\nLeft=1\r\nleft=2\r\n", "PC1", "Left"},
        {"repeated section", "[PC1]\r\nLeft=1\r\n[PC2]\r\n[pc1]\r\nLeft=4\r\nTop=5\r\n", "PC1", "Left"},
        {"key only in the repeated section", "[PC1]\r\nLeft=1\r\n[pc1]\r\nTop=5\r\n", "PC1", "Top"},
        // Long values: 2047 at most.
        {"2047 bytes", "[PC1]\r\nCaption=" + longValue.substr(0, 2047) + "\r\n", "PC1", "Caption"},
        {"2048 bytes", "[PC1]\r\nCaption=" + longValue.substr(0, 2048) + "\r\n", "PC1", "Caption"},
        {"5000 bytes", "[PC1]\r\nCaption=" + longValue + "\r\n", "PC1", "Caption"},
        // Line ends.
        {"LF only", "[sys]\ncount=3\n[PC1]\nLeft=10\n", "PC1", "Left"},
        {"CR only", "[sys]\rcount=3\r[PC1]\rLeft=10", "PC1", "Left"},
        {"mixed", "[sys]\r\ncount=3\n\r[PC1]\rLeft=10\r\n", "PC1", "Left"},
        {"last line without end", "[PC1]\r\nLeft=10", "PC1", "Left"},
        // Where readers part.
        {"unclosed [PC2 line", "[PC1]\r\nLeft=10\r\n[PC2\r\nTop=20\r\n", "PC1", "Top", Kind::WindowsDiffers,
         "Windows takes [PC2 for a section (Top then is not PC1's); we keep the line in [PC1], as Wine does, "
         "and never write a key under a header without its ]"},
        {"Big5 section name", "[" + big5Caption + "]\r\nx=1\r\n", big5Caption, "x", Kind::OursDiffers,
         "the text is bytes, kept byte for byte: the second byte of \xE5\x8C\x85 (A5 5D) is taken for ]. "
         "Only [sys] and [PC<n>] are read, which no Big5 character can end",
         Missing},
        {"Ctrl-Z after a value", "[PC1]\r\nLeft=65\x1A\r\n", "PC1", "Left", Kind::OursDiffers,
         "Wine takes Ctrl-Z for a blank; Windows and we keep it as a character (the value does not convert, as "
         "on Windows)",
         "65\\x1A"},
        {"NUL inside a value", std::string("[PC1]\r\nCaption=PC\0" "1\r\n", 19), "PC1", "Caption", Kind::OursDiffers,
         "the profile reader ends a value at NUL; we keep the bytes, and Load shows the NUL in its error",
         "PC\\x001"},
        {"Ctrl-Z before [", "\x1A[PC1]\r\nLeft=65\r\n", "PC1", "Left", Kind::OursDiffers,
         "Wine takes Ctrl-Z for a blank; Windows and we take it for a character, and the line for no header",
         Missing},
        // A line without "=": a key, the whole line, without a value; as the
        // first of its key it hides a later line of it.
        {"a key line without =, then with", "[PC1]\r\nLeft\r\nLeft=65\r\n", "PC1", "Left"},
        {"a key line without =, blanks around it", "[PC1]\r\n\t Left \v\r\nLeft=65\r\n", "PC1", "Left"},
        {"another key line without =", "[PC1]\r\nTop\r\nLeft=65\r\n", "PC1", "Left"},
    };
    // Vertical tab and form feed are blanks as space and tab are, wherever
    // the profile reader trims them. Windows is reported to trim the vertical
    // tab as Wine does; the form feed only Wine is known to trim, and we
    // follow it.
    struct Blank {
        const char *name;
        char byte;
        Kind kind;
        const char *note;
    };
    for (const Blank &blank : {Blank{"vertical tab", '\v', Kind::Same, ""},
                               Blank{"form feed", '\f', Kind::WindowsUnknown,
                                     "Wine trims it; whether Windows does was not established"}}) {
        const auto with = [&](const char *text) {
            std::string bytes = text;
            std::replace(bytes.begin(), bytes.end(), '~', blank.byte);
            return bytes;
        };
        const std::string name = blank.name;
        const auto row = [&](const std::string &what, std::string file, const char *section, const char *key) {
            rows.push_back({nullptr, std::move(file), section, key, blank.kind, blank.note});
            rows.back().label = name + " " + what;
        };
        row("before the value", with("[PC1]\r\nLeft=~65\r\n"), "PC1", "Left");
        row("after the value", with("[sys]\r\ncount=3~\r\n"), "sys", "count");
        row("around the key", with("[PC1]\r\n~Left~=65\r\n"), "PC1", "Left");
        row("before [", with("~[PC1]\r\nCaption=PC1\r\n"), "PC1", "Caption");
        row("inside [ ]", with("[~PC1~]\r\nLeft=65\r\n"), "PC1", "Left");
        row("alone on a line", with("[PC1]\r\n~\r\nLeft=65\r\n"), "PC1", "Left");
        std::u16string units = u"~[PC1]\r\nLeft=~65~\r\n";
        std::replace(units.begin(), units.end(), u'~', char16_t(blank.byte));
        row("in UTF-16 LE", utf16le(units), "PC1", "Left");
    }
    return rows;
}

std::wstring wide(const std::string &text, UINT codePage)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(std::size_t(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), out.data(), length);
    return out;
}

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), length, nullptr, nullptr);
    return out;
}

// UTF-8 text with control characters shown as \xNN, to print and compare.
std::string shown(const std::string &text)
{
    std::string out;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// What the profile reader gives, in UTF-8 (it hands out the ANSI code page).
std::string profileValue(const std::string &path, const Row &row)
{
    std::string buffer(ValueBuffer, '\0');
    const DWORD length =
        GetPrivateProfileStringA(row.section.c_str(), row.key.c_str(), Missing, buffer.data(), ValueBuffer, path.c_str());
    buffer.resize(length);
    return shown(utf8(wide(buffer, CP_ACP)));
}

// What our reader gives, in UTF-8 as the window shows it: a file with a mark
// holds UTF-8, any other the ANSI code page.
std::string ourValue(const std::string &bytes, const Row &row)
{
    const IniDocument file(bytes);
    const std::string value = file.readString(row.section, row.key, Missing);
    return shown(file.textIsUtf8() ? value : utf8(wide(value, CP_ACP)));
}

bool writeFile(const std::string &path, const std::string &bytes)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    return CloseHandle(file) && ok;
}

void say(const std::string &line)
{
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

std::string cut(const std::string &text)
{
    return text.size() > 40 ? text.substr(0, 20) + "...(" + std::to_string(text.size()) + " bytes)" : text;
}

} // namespace

int main()
{
    if (GetACP() != 950) {
        say("the ANSI code page is " + std::to_string(GetACP()) + ", not 950: run with LC_ALL=zh_TW.UTF-8");
        return 1;
    }
    char temporary[MAX_PATH];
    char folder[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, temporary) || !GetTempFileNameA(temporary, "ini", 0, folder)
        || !DeleteFileA(folder) || !CreateDirectoryA(folder, nullptr)) {
        say("no folder for the files");
        return 1;
    }
    int failed = 0;
    int number = 0;
    for (const Row &row : table()) {
        // A file of its own for each row: the profile reader keeps files it has read.
        const std::string path = std::string(folder) + "\\row" + std::to_string(++number) + ".ini";
        if (!writeFile(path, row.file)) {
            say("cannot write " + path);
            return 1;
        }
        const std::string peer = profileValue(path, row);
        const std::string ours = ourValue(row.file, row);
        const std::string wanted = row.kind == Kind::OursDiffers ? row.ours : peer;
        const bool agrees = ours == wanted;
        failed += agrees ? 0 : 1;
        std::string line = std::string(agrees ? "ok   " : "FAIL ") + (row.name ? row.name : row.label)
            + ": profile reader " + cut(peer) + ", ours " + cut(ours);
        if (row.kind == Kind::WindowsDiffers)
            line += "  [Windows differs: " + std::string(row.note) + "]";
        if (row.kind == Kind::WindowsUnknown)
            line += "  [Windows not known: " + std::string(row.note) + "]";
        if (row.kind == Kind::OursDiffers)
            line += "  [ours differs on purpose: " + std::string(row.note) + "]";
        say(line);
        DeleteFileA(path.c_str());
    }
    // Our writer updates the line the profile reader reads: after our write
    // of a new value, the profile reader reads that value.
    struct Update {
        const char *name;
        std::string file;
        const char *section, *key;
    };
    const Update updates[] = {
        {"vertical tab before [ and inside [ ]", "\v[\vPC1\v]\r\nLeft=10\r\n", "PC1", "Left"},
        {"vertical tab around the key and value", "[sys]\r\n\vcount\v=\v3\v\r\n", "sys", "count"},
        {"form feed before [ and inside [ ]", "\f[\fPC1\f]\r\nLeft=10\r\n", "PC1", "Left"},
        {"form feed around the key and value", "[sys]\r\n\fcount\f=\f3\f\r\n", "sys", "count"},
        {"a key line without =, then with", "[PC1]\r\nLeft\r\nLeft=10\r\n", "PC1", "Left"},
        {"a missing key after a key line without =", "[PC1]\r\nTop\r\n", "PC1", "Left"},
        {"UTF-16 LE, vertical tab before [", utf16le(u"\v[PC1]\r\nLeft=10\r\n"), "PC1", "Left"},
    };
    for (const Update &update : updates) {
        IniDocument file(update.file);
        file.writeString(update.section, update.key, "240");
        const std::string path = std::string(folder) + "\\update" + std::to_string(++number) + ".ini";
        if (!writeFile(path, file.bytes())) {
            say("cannot write " + path);
            return 1;
        }
        const std::string peer = profileValue(path, Row{update.name, {}, update.section, update.key});
        const bool agrees = peer == "240";
        failed += agrees ? 0 : 1;
        say(std::string(agrees ? "ok   " : "FAIL ") + "write, " + update.name + ": profile reader " + peer
            + " after our write of 240");
        DeleteFileA(path.c_str());
    }
    RemoveDirectoryA(folder);
    say(std::to_string(number) + " files, " + std::to_string(failed) + " disagree");
    return failed == 0 ? 0 : 1;
}
