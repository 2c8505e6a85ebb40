#!/usr/bin/env bash
# Makes a minimal Debian system to run the release in, once, and prints its
# path: `debootstrap --variant=minbase` of SUITE from the system's own Debian
# mirror, with the PACKAGEs (and what they depend on) added, nothing else. It
# is kept in a cache outside the build folders, keyed by the suite, the
# packages and this script; it is built under a temporary name and renamed
# only when complete, so a failed or interrupted build is never taken for a
# finished one. Needs root. The root is meant to be read only: tests lay an
# overlay over it.
#
# Usage: debian-root.sh SUITE [PACKAGE...]
set -euo pipefail

suite=${1:?usage: debian-root.sh SUITE [PACKAGE...]}
shift
cache=${CAFELAYOUT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/cafelayout}
packages=$(printf '%s\n' "$@" | sort -u | paste -sd, -)
key=$({ cat "$0"; echo "$suite $packages"; } | sha256sum | cut -c1-12)
root=$cache/root-$suite-$key
if [ -f "$root/.complete" ]; then echo "$root"; exit 0; fi

# The first Debian archive the system's apt sources name (not the security one).
mirror=$( { sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null
            sed -n 's/^deb  *\(\[[^]]*\]  *\)\{0,1\}\([^ ]*\).*/\2/p' /etc/apt/sources.list 2>/dev/null; } |
          tr ' ' '\n' | grep -v -- '-security' | grep . | head -n1 || true)
[ -n "$mirror" ] || { echo "no Debian mirror found in the system's apt sources" >&2; exit 1; }

mkdir -p "$cache"
rm -rf --one-file-system "$root.partial"
echo "making a $suite root with ${packages:-nothing more} from $mirror in $root" >&2
# In a mount namespace of its own, so that the mounts debootstrap makes inside
# the new root go away with it, however it ends.
unshare --mount --propagation private -- \
    debootstrap --variant=minbase ${packages:+"--include=$packages"} "$suite" "$root.partial" "$mirror" >&2
rm -rf "$root.partial/var/cache/apt/archives"/*.deb "$root.partial/var/lib/apt/lists"/*_*
touch "$root.partial/.complete"
mv "$root.partial" "$root"
echo "$root"
