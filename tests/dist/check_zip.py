#!/usr/bin/env python3
"""The Windows zip as Explorer unpacks it: one folder named after the zip,
holding the program, the operators' guide 使用說明.txt (the source's, byte
for byte, its name stored in UTF-8 with the language-encoding flag, without
which Explorer shows it garbled), the README with docs/, the licence and the
third-party notices, and no sys.ini. The unpacked guide passes
tests/docs/check_guide.py against the sources, and every link of the
unpacked README and docs/ leads somewhere (tests/docs/check_links.py).

  check_zip.py ZIP
"""
import pathlib
import re
import subprocess
import sys
import tempfile
import zipfile

GUIDE = "使用說明.txt"
REQUIRED = ("cafelayout.exe", GUIDE, "README.md", "LICENSE", "THIRD-PARTY.md", "docs/screenshot.png")
LANGUAGE_ENCODING_FLAG = 0x800


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    archive = pathlib.Path(sys.argv[1])
    source = pathlib.Path(__file__).resolve().parents[2]
    name = archive.name.removesuffix(".zip")
    version = re.fullmatch(r"cafelayout-(\d+\.\d+\.\d+)-windows-x86_64", name)
    problems = [] if version else [f"{archive.name} is not named cafelayout-<version>-windows-x86_64.zip"]
    with zipfile.ZipFile(archive) as packed:
        entries = packed.infolist()
        names = [entry.filename for entry in entries]
        outside = [n for n in names if not n.startswith(name + "/")]
        if outside:
            problems.append(f"entries outside the folder {name}/: {outside[:5]}")
        problems += [f"no {file}" for file in REQUIRED if f"{name}/{file}" not in names]
        if f"{name}/sys.ini" in names:
            problems.append("it ships a sys.ini")
        for entry in entries:
            if not entry.filename.isascii() and not entry.flag_bits & LANGUAGE_ENCODING_FLAG:
                problems.append(f"{entry.filename}: name stored without the UTF-8 flag")
        if f"{name}/{GUIDE}" in names and packed.read(f"{name}/{GUIDE}") != (source / GUIDE).read_bytes():
            problems.append(f"its {GUIDE} is not the source's")
        with tempfile.TemporaryDirectory() as unpacked:
            packed.extractall(unpacked)
            folder = pathlib.Path(unpacked) / name
            if not problems:
                for check in ([source / "tests/docs/check_guide.py", folder / GUIDE, source, version.group(1)],
                              [source / "tests/docs/check_links.py", folder]):
                    if subprocess.run([sys.executable] + [str(a) for a in check]).returncode != 0:
                        problems.append(f"{pathlib.Path(check[0]).name} failed on the unpacked folder")
    for problem in problems:
        print(f"FAIL: {archive.name}: {problem}", file=sys.stderr)
    if not problems:
        print(f"PASS: {archive.name} unpacks into {name}/ with {GUIDE} and the README's links whole")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
