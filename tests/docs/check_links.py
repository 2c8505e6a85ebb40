#!/usr/bin/env python3
"""Checks that every relative link of README.md and docs/*.md under FOLDER
(the source tree, or an unpacked release folder) leads somewhere: the file
or folder it names exists, and an anchor (#...) names a heading of that
Markdown file, spelt as GitHub spells heading anchors. Links to the web
(http:, https:, mailto:) are not followed; code blocks and code spans are
no links.

  check_links.py FOLDER
"""
import pathlib
import re
import sys
import unicodedata
import urllib.parse

LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*(\S+)")


def prose_lines(text):
    """The lines outside fenced and indented code blocks, code spans removed."""
    fenced = False
    previous_blank = True
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        indented = line.startswith("    ") and previous_blank
        previous_blank = not line.strip() or (indented and previous_blank)
        if fenced or indented:
            continue
        yield number, re.sub(r"`[^`]*`", "", line)


def anchor(heading, seen):
    """GitHub's anchor for a heading: lower case, punctuation dropped, blanks as
    hyphens, a repeated heading numbered."""
    text = re.sub(r"`([^`]*)`", r"\1", heading.strip().lower())
    text = "".join(c for c in text if c in " -_" or unicodedata.category(c)[0] in "LNM")
    slug = text.replace(" ", "-")
    count = seen.get(slug, 0)
    seen[slug] = count + 1
    return slug if count == 0 else f"{slug}-{count}"


def anchors_of(path):
    seen = {}
    return {anchor(line.lstrip("#"), seen) for _, line in prose_lines(path.read_text(encoding="utf-8"))
            if re.match(r"#{1,6} ", line)}


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1])
    files = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    problems, checked = [], 0
    for path in files:
        if not path.is_file():
            problems.append(f"{path}: missing")
            continue
        for number, line in prose_lines(path.read_text(encoding="utf-8")):
            targets = LINK.findall(line) + REFERENCE.findall(line)
            for target in targets:
                if re.match(r"[a-z][a-z0-9+.-]*:", target, re.I):
                    continue
                checked += 1
                file_part, _, fragment = target.partition("#")
                file_part = urllib.parse.unquote(file_part)
                destination = (path.parent / file_part).resolve() if file_part else path
                where = f"{path.relative_to(root)}:{number}: {target}"
                if not destination.exists():
                    problems.append(f"{where}: no such file")
                elif fragment and (destination.suffix != ".md" or fragment not in anchors_of(destination)):
                    problems.append(f"{where}: no heading of that anchor in {destination.name}")
    for problem in problems:
        print(f"FAIL: {problem}", file=sys.stderr)
    if not problems:
        print(f"PASS: {checked} relative links in {len(files)} Markdown files of {root} lead somewhere")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
