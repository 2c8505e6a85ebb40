#!/usr/bin/env bash
# A release archive is reproducible: builds it a second time, from nothing, in
# another folder, and compares the two byte for byte; then checks the first
# against the SHA256SUMS file beside it.
#
# Usage: same-bytes.sh ARCHIVE SECOND_FOLDER COMMAND...
#   COMMAND builds the archive anew into SECOND_FOLDER/out (the folder is
#   emptied first); ARCHIVE is the one built before, in its usual place.
set -euo pipefail

if (($# < 3)); then
    echo "usage: $0 ARCHIVE SECOND_FOLDER COMMAND..." >&2
    exit 2
fi
archive=$1 second=$2
shift 2
name=$(basename "$archive")

rm -rf "$second"
mkdir -p "$second"
echo "building $name a second time in $second/" >&2
"$@" >"$second/build.log" 2>&1 || { cat "$second/build.log" >&2; echo "FAIL: the second build failed" >&2; exit 1; }
if ! cmp "$archive" "$second/out/$name"; then
    echo "FAIL: two builds of $name differ ($(cmp -l "$archive" "$second/out/$name" 2>/dev/null | wc -l) bytes)" >&2
    exit 1
fi
grep -q "  $name\$" "$(dirname "$archive")/SHA256SUMS" || { echo "FAIL: SHA256SUMS does not list $name" >&2; exit 1; }
(cd "$(dirname "$archive")" && sha256sum -c --ignore-missing SHA256SUMS)
echo "PASS: two builds of $name are the same, byte for byte ($(sha256sum <"$archive" | cut -c1-16)…)"
