#!/usr/bin/env bash
# Runs a command with a small file system (a 64 KiB tmpfs) mounted for its
# lifetime, and named to it in CAFELAYOUT_SMALL_DISK as Windows programs
# under Wine see it (Z:/...), so that a test can fill the disk:
#
#   small-disk.sh [--read-only] COMMAND [ARGS...]
#
# With --read-only the file system holds a sys.ini and is mounted read-only,
# as a read-only medium is: nothing can be made or changed there.
# The exit status is the command's, or 77 (skipped) when no file system can
# be mounted here (mounting needs root).
set -euo pipefail
read_only=
if [[ ${1:-} == --read-only ]]; then
    read_only=1
    shift
fi
(($# >= 1)) || { echo "usage: $0 [--read-only] COMMAND [ARGS...]" >&2; exit 2; }
folder=$(mktemp -d "${TMPDIR:-/tmp}/cafelayout-small-disk.XXXXXX")
mounted=
cleanup() {
    [[ -z $mounted ]] || umount "$folder"
    rmdir "$folder"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=64k,mode=0755 tmpfs "$folder" 2>/dev/null; then
    echo "no small file system can be mounted here (mounting needs root): skipped"
    exit 77
fi
mounted=1
if [[ -n $read_only ]]; then
    printf '[sys]\r\ncount=2\r\n[PC1]\r\nCaption=PC1\r\nLeft=10\r\n' >"$folder/sys.ini"
    mount -o remount,ro "$folder"
fi
CAFELAYOUT_SMALL_DISK="Z:$folder" "$@"
