#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# only those that are missing, so a second run costs a moment.
set -euo pipefail

packages=(
    # build
    cmake make g++ qt6-base-dev qt6-qpa-plugins libgl-dev
    # fonts: the window's family, Latin letters and Traditional Chinese in one;
    # the lettering of the drawn floor plan (resources/draw)
    fonts-wqy-microhei fonts-liberation
    # real-window tests: display server, window manager, input, screenshots, session bus
    xvfb xauth openbox xdotool x11-utils imagemagick dbus-bin dbus-daemon
    # accessibility test: the AT-SPI bus, and Debian's Python bindings to read it
    at-spi2-core gir1.2-atspi-2.0 python3-gi
)
packages+=("$@")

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
