#!/usr/bin/env bash
# Builds the release archive dist/cafelayout-<version>-linux-x86_64.tar.xz:
# one folder that runs on a desktop Linux where neither Qt nor a Chinese font
# is installed. The program is built in build-dist/ (Release, no tests) with
# the run-time search path $ORIGIN/lib, and the folder gets the libraries it
# needs beyond the desktop's own (see BASELINE), Qt's xcb platform plugin and
# its JPEG image plugin, a qt.conf that points Qt at them, the Chinese font,
# the operators' guide 使用說明.txt, the README with docs/, the licence and
# the third-party notices with every shipped package's licence text. The
# program is cafelayout.bin; `cafelayout` is a small launcher that first
# checks the system's C library (release/launcher.c). The same sources give
# the same archive, byte for byte; dist/SHA256SUMS lists its checksum.
#
# DIST_BUILD and DIST_OUT name other build and output folders (the test of
# reproducibility builds a second time beside the first).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${DIST_BUILD:-build-dist}
OUT=${DIST_OUT:-dist}
JOBS=${JOBS:-$(nproc)}
LIBDIR=/usr/lib/x86_64-linux-gnu
QT_PLUGINS=$LIBDIR/qt6/plugins
# Qt's plugins the program loads: the X11 platform, and the JPEG reader for a
# floor plan (PNG and BMP are read by QtGui itself).
PLUGINS=(platforms/libqxcb.so imageformats/libqjpeg.so)
FONT=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

# What every desktop Linux with X11 brings and the folder leaves to it: the C
# library and the compiler's C++ run-time, the GL dispatch libraries (they
# must match the machine's graphics driver), the X11 client core, the text
# stack that the system's font configuration belongs to, and the D-Bus client
# that talks to the system's bus. Whatever these need comes from the system
# with them; every other library the program reaches is shipped. The README
# names the Debian packages that bring these; `make test-dist` runs the
# release in a Debian root holding only those.
BASELINE='^(linux-vdso\.so\.1|ld-linux-x86-64\.so\.2|lib(c|m|dl|pthread|rt)\.so\.[0-9]+|libstdc\+\+\.so\.6|libgcc_s\.so\.1'
BASELINE+='|lib(GL|GLX|OpenGL|EGL|GLdispatch)\.so\.[0-9]+|lib(X11|X11-xcb|xcb|Xau|Xdmcp)\.so\.[0-9]+'
BASELINE+='|lib(fontconfig|freetype|z)\.so\.[0-9]+|libdbus-1\.so\.3)$'

# ------------------------------------------------------------ the program

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCAFELAYOUT_TESTS=OFF \
    '-DCMAKE_BUILD_RPATH=$ORIGIN/lib' -DCMAKE_EXE_LINKER_FLAGS=-Wl,--disable-new-dtags
cmake --build "$BUILD" --target cafelayout -j "$JOBS"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
name=cafelayout-$version-linux-x86_64
grep -q "$name.tar.xz" README.md || { echo "README.md does not name $name.tar.xz" >&2; exit 1; }
stage=$BUILD/stage/$name
rm -rf "$BUILD/stage"
installed_plugins=("${PLUGINS[@]/#/$QT_PLUGINS/}")
shipped_plugins=("${PLUGINS[@]/#/$stage/plugins/}")
mkdir -p "$stage/lib" "$stage/fonts" "$stage/licenses" "$stage/docs"

# DT_RPATH (not RUNPATH): the loader then searches lib/ for the dependencies
# of the shipped libraries as well, and LD_LIBRARY_PATH cannot override it.
strip --strip-unneeded -o "$stage/cafelayout.bin" "$BUILD/cafelayout"
for plugin in "${PLUGINS[@]}"; do
    mkdir -p "$stage/plugins/$(dirname "$plugin")"
    cp "$QT_PLUGINS/$plugin" "$stage/plugins/$plugin"
    patchelf --force-rpath --set-rpath '$ORIGIN/../../lib' "$stage/plugins/$plugin"
done
for file in "$stage/cafelayout.bin" "${shipped_plugins[@]}"; do
    readelf -d "$file" | grep -q '(RPATH).*\[\$ORIGIN/' || { echo "$file: no \$ORIGIN search path" >&2; exit 1; }
done

printf '%s\n' '[Paths]' 'Prefix = .' 'Plugins = plugins' >"$stage/qt.conf"
cp "$FONT" "$stage/fonts/"
cp README.md LICENSE 使用說明.txt "$stage/"
cp docs/*.md docs/*.png "$stage/docs/"

# ------------------------------------------------------------ the libraries

# The path the loader picks for each library name, from the system's view.
declare -A path_of
while read -r soname _ path _; do
    [[ $path == /* ]] && path_of[$soname]=$path
done < <(ldd "$BUILD/cafelayout" "${installed_plugins[@]}" | grep '=> /')

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

# Walks the libraries' NEEDED entries from the program and the plugins,
# stopping at the baseline.
declare -A shipped
queue=("$BUILD/cafelayout" "${installed_plugins[@]}")
while ((${#queue[@]})); do
    file=${queue[0]}
    queue=("${queue[@]:1}")
    for soname in $(needed "$file"); do
        [[ $soname =~ $BASELINE || -n ${shipped[$soname]:-} ]] && continue
        path=${path_of[$soname]:-}
        [[ -n $path ]] || { echo "$file needs $soname, which ldd did not resolve" >&2; exit 1; }
        shipped[$soname]=$path
        cp -L "$path" "$stage/lib/$soname"
        queue+=("$path")
    done
done
for lib in "$stage"/lib/*; do
    if readelf -d "$lib" | grep -q '(RUNPATH)'; then
        echo "$lib has a RUNPATH, which would keep the loader from using the program's" >&2
        exit 1
    fi
done

# The Debian package of each shipped file and its licence. Every shipped
# package must have a row in THIRD-PARTY.md, whose licence was read by a
# person; the archive's copy of the table gets the versions really shipped,
# since Debian's point releases move them without anything else changing.
package_of() {
    local path=$1 alt
    alt=${path#/usr}
    [[ $alt == "$path" ]] && alt=/usr$path
    dpkg -S "$path" 2>/dev/null || dpkg -S "$alt"
}
packages=()
# libc.a: the C library linked statically into the launcher.
for path in "${shipped[@]}" "${installed_plugins[@]}" "$FONT" "$LIBDIR/libc.a"; do
    packages+=("$(package_of "$path" | head -n1 | cut -d: -f1)")
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)
row_of() { awk -F' *[|] *' -v p="\`$1\`" -v v="${2:-}" '$2 == p && (v == "" || $3 == v) { found = 1 } END { exit !found }' "$3"; }
unlisted=()
versions=$(mktemp)
trap 'rm -f "$versions"' EXIT
for package in "${packages[@]}"; do
    cp "/usr/share/doc/$package/copyright" "$stage/licenses/$package.copyright"
    row_of "$package" "" THIRD-PARTY.md || unlisted+=("$package")
    dpkg-query -W -f='${Package}\t${Version}\t${source:Package} ${source:Version}\n' "$package" >>"$versions"
done
if ((${#unlisted[@]})); then
    echo "THIRD-PARTY.md has no row for these shipped packages: ${unlisted[*]}" >&2
    exit 1
fi
awk -F'\t' 'NR == FNR { version[$1] = $2; source[$1] = $3; next }
    { n = split($0, cell, / \| /); name = cell[1]; gsub(/^\| `|`$/, "", name) }
    n == 5 && name in version {
        if (cell[2] != version[name]) printf "THIRD-PARTY.md: %s is shipped at %s (the table says %s)\n", name, version[name], cell[2] > "/dev/stderr"
        $0 = cell[1] " | " version[name] " | " cell[3] " | " cell[4] " | " source[name] " |"
    }
    { print }' "$versions" THIRD-PARTY.md >"$stage/THIRD-PARTY.md"
while IFS=$'\t' read -r package version _; do
    row_of "$package" "$version" "$stage/THIRD-PARTY.md" || { echo "could not write $package $version into THIRD-PARTY.md" >&2; exit 1; }
done <"$versions"
# The full texts that the Debian copyright files refer to.
for text in $(grep -oh '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9]' "$stage"/licenses/*.copyright | sort -u); do
    cp "$text" "$stage/licenses/"
done
cp /usr/share/common-licenses/LGPL-3 /usr/share/common-licenses/GPL-3 "$stage/licenses/"

# ------------------------------------------------------------ the launcher

# The newest GNU C library version that a shipped file asks for; the README
# states it as the minimum, and the launcher checks for it.
glibc=$(for file in "$stage/cafelayout.bin" "${shipped_plugins[@]}" "$stage"/lib/*; do
    readelf -V --wide "$file"
done | grep -o 'Name: GLIBC_[0-9.]*' | sed 's/.*GLIBC_//' | sort -uV | tail -n1)
[[ $glibc =~ ^([0-9]+)\.([0-9]+)$ ]] || { echo "no GLIBC version needed by the folder? ($glibc)" >&2; exit 1; }
grep -q "glibc $glibc or later" README.md || { echo "README.md does not say \"glibc $glibc or later\"" >&2; exit 1; }
gcc -std=c11 -Wall -Wextra -Werror -Os -static -s \
    -DNEEDED_GLIBC_MAJOR="${BASH_REMATCH[1]}" -DNEEDED_GLIBC_MINOR="${BASH_REMATCH[2]}" \
    -o "$stage/cafelayout" release/launcher.c

# ------------------------------------------------------------ the archive

mkdir -p "$OUT"
archive=$OUT/$name.tar.xz
# Fixed order, owners, modes and times: the same files give the same archive.
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 0)
tar -C "$BUILD/stage" --sort=name --owner=0 --group=0 --numeric-owner --mode=u=rwX,go=rX \
    --mtime="@$stamp" -cf - "$name" | xz -9 -T1 >"$archive.tmp"
mv "$archive.tmp" "$archive"
./scripts/checksums.sh "$OUT"
echo "libraries shipped: $(cd "$stage/lib" && echo *)"
echo "needs glibc $glibc or later"
echo "wrote $archive ($(du -k "$archive" | cut -f1) KiB; unpacked $(du -sk "$stage" | cut -f1) KiB)"
