#!/usr/bin/env bash
# Installs the Debian packages that building and running the program need,
# and only those that are missing, so a second run costs a moment.
#
# Usage: install-packages.sh [test] [dist] [PACKAGE...]
#   test: also what the tests, benchmarks and the README's screenshot need;
#   dist: also what making the release archive needs;
#   any other word is one more Debian package.
set -euo pipefail

packages=(
    # build
    cmake make g++ qt6-base-dev libgl-dev libfontconfig-dev
    # the copy of the window's font for its own texts (scripts/window-texts-font.py)
    python3-fonttools
    # run: Qt's X11 platform plugin, and the window's font family (Latin
    # letters and Traditional Chinese in one)
    qt6-qpa-plugins fonts-wqy-microhei
)
for word in "$@"; do
    case $word in
    test)
        packages+=(
            # real-window tests: display server, window manager, input,
            # screenshots, session bus
            xvfb xauth openbox xdotool x11-utils imagemagick dbus-bin dbus-daemon
            # accessibility test: the AT-SPI bus, and Debian's Python bindings to read it
            at-spi2-core gir1.2-atspi-2.0 python3-gi
            # the release's test: the font list it checks for Chinese fonts,
            # and the minimal Debian systems it runs the release in
            fontconfig debootstrap
            # the lettering of the drawn floor plan (resources/draw)
            fonts-liberation
            # the start-up benchmark's plain X11 reference, drawn with Xft
            libxft-dev pkg-config
        )
        ;;
    dist)
        # the plugin's library search path; the archive
        packages+=(patchelf binutils xz-utils)
        ;;
    *) packages+=("$word") ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
