#!/usr/bin/env bash
# Makes the Traditional Chinese locale zh_TW.UTF-8 available (Debian's
# `locales`, the locale generated once). Wine takes a Windows program's ANSI
# code page from the locale: the Windows tests read Big5 files under code
# page 950, as on a Traditional Chinese Windows.
set -euo pipefail
locale -a 2>/dev/null | grep -qix 'zh_TW.utf8' && exit 0
"$(dirname "$0")/install-packages.sh" locales
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" localedef -i zh_TW -f UTF-8 zh_TW.UTF-8
