#!/usr/bin/env bash
# Packs the Windows build into dist/cafelayout-<version>-windows-x86_64.zip:
# the program (without its symbols), the operators' guide 使用說明.txt, the
# README with docs/, the licence and the third-party notices, in one folder of
# that name; licenses/ holds Debian's copyright files of what is linked into
# the program (Qt, the MinGW-w64 runtime, the font) and the licence texts they
# name. The files carry the last commit's time and fixed modes, in a fixed
# order (scripts/pack-zip.py), so the same sources give the same zip, byte
# for byte; OUTPUT_FOLDER/SHA256SUMS lists its checksum.
#
#   dist-windows.sh BUILD_FOLDER OUTPUT_FOLDER
set -euo pipefail

build=${1:?usage: dist-windows.sh BUILD_FOLDER OUTPUT_FOLDER}
mkdir -p "${2:?usage: dist-windows.sh BUILD_FOLDER OUTPUT_FOLDER}"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "no project version in $build/CMakeCache.txt" >&2; exit 1; }
name=cafelayout-$version-windows-x86_64

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"
# strip writes a time into the PE header: the last commit's, not the clock's.
epoch=$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)
SOURCE_DATE_EPOCH=$epoch x86_64-w64-mingw32-strip -o "$stage/$name/cafelayout.exe" "$build/cafelayout.exe"
for file in README.md LICENSE THIRD-PARTY.md 使用說明.txt; do
    if [ -f "$here/$file" ]; then cp "$here/$file" "$stage/$name/"; else echo "note: no $file to pack" >&2; fi
done
mkdir "$stage/$name/docs"
cp "$here"/docs/*.md "$here"/docs/*.png "$stage/$name/docs/"
mkdir "$stage/$name/licenses"
for package in libqt6core6:qt6-base mingw-w64-common:mingw-w64 gcc-mingw-w64-base:gcc-mingw-w64 \
    fonts-wqy-microhei:fonts-wqy-microhei; do
    cp "/usr/share/doc/${package%%:*}/copyright" "$stage/$name/licenses/${package#*:}.copyright"
done
for text in LGPL-3 GPL-3 GPL-2 Apache-2.0; do
    cp "/usr/share/common-licenses/$text" "$stage/$name/licenses/"
done
chmod -R u=rwX,go=rX "$stage/$name"
find "$stage/$name" -exec touch -d "@$epoch" {} +

"$here/scripts/pack-zip.py" "$stage" "$name" "$out/$name.zip" "$epoch"
"$here/scripts/checksums.sh" "$out"
echo "$2/$name.zip"
