#!/usr/bin/python3
"""Packs the folder NAME inside PARENT into ZIP, the same bytes for the same
files: the files only (no entries for folders), in the byte order of their
paths, each with the time EPOCH (seconds, written as UTC), its permission
bits, deflated at level 9, and no extra fields. A name that is not plain
ASCII (使用說明.txt) is stored in UTF-8 with the language-encoding flag set,
which the Explorer of Windows 10 and 11, 7-Zip and unzip honour; Info-ZIP's
zip on Debian 12 sets no such flag, and Explorer would then read the name in
the console's code page and show it garbled. Debian's own python3 runs it,
so the same Debian packages (its zlib) give the same bytes.

  pack-zip.py PARENT NAME ZIP EPOCH
"""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) != 5:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    parent, name, archive, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    stamp = time.gmtime(epoch)[:6]
    paths = []
    for folder, _, files in os.walk(os.path.join(parent, name)):
        paths += [os.path.relpath(os.path.join(folder, file), parent) for file in files]
    paths.sort(key=os.fsencode)
    with zipfile.ZipFile(archive + ".tmp", "w") as packed:
        for path in paths:
            entry = zipfile.ZipInfo(path, stamp)   # sets the UTF-8 flag for a non-ASCII name
            entry.create_system = 3                # Unix: the permission bits below mean what they say
            entry.external_attr = (os.stat(os.path.join(parent, path)).st_mode & 0xFFFF) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(parent, path), "rb") as file:
                packed.writestr(entry, file.read(), compresslevel=9)
    os.replace(archive + ".tmp", archive)
    return 0


if __name__ == "__main__":
    sys.exit(main())
