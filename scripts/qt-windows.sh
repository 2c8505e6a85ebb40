#!/usr/bin/env bash
# Builds a static, minimal Qt for 64-bit Windows (MinGW-w64) from Debian's own
# source package of the host Qt (PNG and JPEG from the copies inside it), once,
# into a cache outside the build folders, and prints the install prefix. The
# cache entry is keyed by the Qt version and everything that shapes the build
# (this script, the toolchain file); it is built under a temporary name and
# renamed only when complete, so a failed or interrupted build is never taken
# for a finished one.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
cache=${CAFELAYOUT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cafelayout}
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
key=$(cat "$0" "$here/cmake/mingw-w64-x86_64.cmake" | sha256sum | cut -c1-12)
prefix=$cache/qt-$version-windows-$key
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

work=$cache/work-$key
rm -rf "$work" "$prefix.partial"
mkdir -p "$work/sources.list.d" "$work/lists/partial"
toolchain=$cache/toolchain-$key.cmake    # Qt's own toolchain file chains to it
cp "$here/cmake/mingw-w64-x86_64.cmake" "$toolchain"

# A private source list made from the system's own Debian entries, so the
# system's apt configuration is left as it is.
for f in /etc/apt/sources.list.d/*.sources; do
    grep -q '^Types: *deb$' "$f" && sed 's/^Types: *deb$/Types: deb-src/' "$f"; echo
done > "$work/sources.list.d/src.sources"
apt=(apt-get -q -o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$work/sources.list.d"
     -o "Dir::State::Lists=$work/lists")
"${apt[@]}" update >&2
(cd "$work" && "${apt[@]}" source "qt6-base=$version" >&2)   # dpkg-source applies Debian's patches
src=$(find "$work" -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

# Without Direct2D the Windows plugin must not reach for the DirectWrite font database.
sed -i 's/#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
    "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"

mkdir -p "$work/build"
cd "$work/build"
"$src/configure" -prefix "$prefix" -release -static -static-runtime -qt-host-path /usr \
    -nomake examples -nomake tests -no-dbus -no-opengl -no-icu -no-glib \
    -no-feature-network -no-feature-sql -no-feature-printsupport -no-feature-concurrent \
    -no-feature-xml -no-feature-vulkan -no-feature-direct2d -no-feature-tabletevent \
    -no-gif -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz -qt-doubleconversion \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >&2
cmake --build . --parallel "$(nproc)" >&2
cmake --install . --prefix "$prefix.partial" >&2
touch "$prefix.partial/.complete"
mv "$prefix.partial" "$prefix"
rm -rf "$work"
echo "$prefix"
