#!/usr/bin/env python3
"""Checks the operators' guide (使用說明.txt) against the program's sources.

The guide is read as Notepad and a Linux editor read it: UTF-8 behind a
byte-order mark, every line ended by CR LF, at most 400 lines. It names the
release's version (a line "版本 X.Y.Z" and every "cafelayout-X.Y.Z") as
CMakeLists.txt does.

Whatever the guide puts between 「 and 」 is a text the program shows: a
control's words or a message. In a quote, "…" stands for what the program
fills in (a path, a number, a reason). Each string literal of the program's
sources (app/, layout/, picture/, release/) is cut at its placeholders (%1,
%s, %d, …) into segments; a quote is cut at its "…" into pieces. Blanks and
punctuation at either end of a segment or piece are left out (so the
full-width colon between two parts, or the quote marks around a value, need
no segment of their own). Every piece must equal some segment, so a text
that the program builds from parts ("無法讀取平面圖 %1：%2" with a reason,
"Unable to write to " + path + ": " + reason) is quoted as it is shown:
「無法讀取平面圖 …：檔案已損毀或不完整」. A quote that is not the program's
fails with its line, so the guide cannot drift from the code.

An entry whose message is still to be written holds 〔待補訊息〕 where its
quote goes; the check lists such entries and passes.

  check_guide.py GUIDE SOURCE_DIR VERSION
  check_guide.py --self-test
"""
import pathlib
import re
import sys
import unicodedata

BOM = b"\xef\xbb\xbf"
MAX_LINES = 400
PENDING = "〔待補訊息〕"
PLACEHOLDER_IN_GUIDE = "…"
# Qt's %1 to %99 and printf's conversions; "%%" is a plain "%".
PLACEHOLDER_IN_CODE = re.compile(r"%(?:\d{1,2}|[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z|j|t|L)?[sdiucxXfgp])")
SOURCE_FOLDERS = ("app", "layout", "picture", "release")
SOURCE_SUFFIXES = (".c", ".cpp", ".h")
# What the operator must find in the guide.
REQUIRED = ("sys.ini", "floorplan", "設計模式", "一般模式", "Unable to write to")


def trimmed(text):
    """text without blanks, control characters and punctuation at its ends."""
    def edge(c):
        return c.isspace() or unicodedata.category(c)[0] in "PZC"
    start, end = 0, len(text)
    while start < end and edge(text[start]):
        start += 1
    while end > start and edge(text[end - 1]):
        end -= 1
    return text[start:end]


ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "?": "?", "a": "\a",
           "b": "\b", "f": "\f", "v": "\v"}


def string_literals(source):
    """The string literals of C or C++ source text, adjacent ones joined,
    comments and character literals passed over."""
    literals, current, i, n = [], None, 0, len(source)
    while i < n:
        c = source[i]
        if source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            i = source.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c.isspace():
            i += 1
        elif c == "'" and not (i > 0 and (source[i - 1].isalnum() or source[i - 1] == "_")):
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            i = j + 1
        elif c == '"' or (c == "R" and source.startswith('R"', i)):
            raw = c == "R"
            if raw:
                delimiter_end = source.index("(", i + 2)
                closing = ")" + source[i + 2:delimiter_end] + '"'
                j = source.index(closing, delimiter_end)
                text = source[delimiter_end + 1:j]
                i = j + len(closing)
            else:
                j, parts = i + 1, []
                while source[j] != '"':
                    if source[j] == "\\":
                        e = source[j + 1]
                        if e == "x":
                            m = re.match(r"[0-9a-fA-F]+", source[j + 2:])
                            parts.append(chr(int(m.group(0), 16)))
                            j += 2 + len(m.group(0))
                            continue
                        parts.append(ESCAPES.get(e, e))
                        j += 2
                    else:
                        parts.append(source[j])
                        j += 1
                text = "".join(parts)
                i = j + 1
            current = text if current is None else current + text
            continue
        else:
            # An encoding prefix (u8, u, U, L) belongs to the literal after it.
            m = re.match(r"(?:u8|u|U|L)(?=R?\")", source[i:])
            if m and not (i > 0 and (source[i - 1].isalnum() or source[i - 1] == "_")):
                i += len(m.group(0))
                continue
            if current is not None:
                literals.append(current)
                current = None
            i += 1
            continue
        # Whitespace and comments keep adjacent literals together.
    if current is not None:
        literals.append(current)
    return literals


def segments_of(literals):
    segments = set()
    for literal in literals:
        for part in PLACEHOLDER_IN_CODE.split(literal.replace("%%", "%")):
            if trimmed(part):
                segments.add(trimmed(part))
    return segments


def program_segments(source_dir):
    literals = []
    for folder in SOURCE_FOLDERS:
        for path in sorted((source_dir / folder).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file():
                literals += string_literals(path.read_text(encoding="utf-8"))
    return segments_of(literals)


def quote_problem(quote, segments):
    """Why the quote is not a text of the program, or None."""
    pieces = [trimmed(piece) for piece in quote.split(PLACEHOLDER_IN_GUIDE)]
    pieces = [piece for piece in pieces if piece]
    if not pieces:
        return "it holds nothing of the program's own"
    missing = [piece for piece in pieces if piece not in segments]
    if missing:
        return "the program has no text " + ", ".join(f'"{piece}"' for piece in missing)
    return None


def check(guide_path, source_dir, version):
    problems = []
    data = guide_path.read_bytes()
    if not data.startswith(BOM):
        problems.append("it does not start with the UTF-8 byte-order mark (old Notepad would read it as ANSI)")
    try:
        text = data[len(BOM):].decode("utf-8") if data.startswith(BOM) else data.decode("utf-8")
    except UnicodeDecodeError as error:
        return [f"it is not UTF-8: {error}"]
    if not text.endswith("\r\n") or re.search(r"\r(?!\n)|(?<!\r)\n", text):
        problems.append("not every line ends with CR LF")
    lines = text.split("\r\n")[:-1]
    if len(lines) > MAX_LINES:
        problems.append(f"it has {len(lines)} lines, more than {MAX_LINES}")

    named = [line for line in lines[:5] if line.startswith("版本 ")]
    if named != [f"版本 {version}"]:
        problems.append(f"its first lines do not name the version as \"版本 {version}\": {named}")
    for number, line in enumerate(lines, 1):
        for found in re.findall(r"cafelayout-(\d+\.\d+\.\d+)", line):
            if found != version:
                problems.append(f"line {number}: version {found}, not {version}")
    for term in REQUIRED:
        if term not in text:
            problems.append(f"it never mentions {term}")

    segments = program_segments(source_dir)
    for number, line in enumerate(lines, 1):
        if line.count("「") != line.count("」"):
            problems.append(f"line {number}: a 「 without its 」 or the reverse (a quote stays on one line)")
        for quote in re.findall(r"「([^」]*)」", line):
            problem = quote_problem(quote, segments)
            if problem:
                problems.append(f"line {number}: 「{quote}」: {problem}")
        if PENDING in line:
            print(f"note: line {number} waits for its message text ({PENDING})")
    return problems


def self_test():
    """The matching rule on a small program of its own."""
    source = r'''
        // "提示：註解裡的字" is no text of the program
        ShowMessage(QString::fromUtf8("提示：請輸入範圍1至60"));
        const char c = '"';
        throw AppError("Unable to write to " + native(path) + (why.empty() ? "" : ": " + why));
        constexpr const char *TooLarge = "larger than 256 "
                                         "MiB";
        refused(QString::fromUtf8("無法讀取平面圖 %1：%2").arg(path, reason));
        refused(QString::fromUtf8("檔案已損毀或不完整"));
        snprintf(line, sizeof line, "needs glibc %s or later; this system has %d.%d", a, b, c);
        label = u8"新增台數：       ";
    '''
    segments = segments_of(string_literals(source))
    cases = [  # quote, matches
        ("提示：請輸入範圍1至60", True),
        ("提示：請輸入範圍1至6", False),          # a character lost
        ("提示：註解裡的字", False),             # only in a comment
        ("Unable to write to …", True),
        ("Unable to write to …: larger than 256 MiB", True),
        ("Unable to write into …", False),
        ("無法讀取平面圖 …：檔案已損毀或不完整", True),
        ("無法讀取平面圖 …：…", True),
        ("無法讀取平面圖 …：檔案已損毀", False),
        ("needs glibc … or later; this system has …", True),
        ("新增台數：", True),
        ("…", False),
    ]
    failures = [(quote, expected) for quote, expected in cases
                if (quote_problem(quote, segments) is None) != expected]
    for quote, expected in failures:
        print(f"FAIL: 「{quote}」 should {'' if expected else 'not '}match", file=sys.stderr)
    return not failures


def main():
    if sys.argv[1:] == ["--self-test"]:
        ok = self_test()
        print("PASS: the quote rule" if ok else "FAIL: the quote rule")
        return 0 if ok else 1
    if len(sys.argv) != 4:
        print(__doc__.strip().splitlines()[-2].strip(), file=sys.stderr)
        return 2
    guide, source_dir, version = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
    problems = check(guide, source_dir, version)
    for problem in problems:
        print(f"FAIL: {guide}: {problem}", file=sys.stderr)
    if not problems:
        print(f"PASS: {guide}: its quotes are the program's texts, version {version}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
