#!/usr/bin/env bash
# Writes FOLDER/SHA256SUMS: the SHA-256 checksum of every release archive in
# FOLDER (the Linux .tar.xz and the Windows .zip, whichever are there), in the
# form `sha256sum -c SHA256SUMS` checks, run inside that folder.
#
#   checksums.sh FOLDER
set -euo pipefail

cd "${1:?usage: checksums.sh FOLDER}"
shopt -s nullglob
archives=(cafelayout-*-linux-x86_64.tar.xz cafelayout-*-windows-x86_64.zip)
((${#archives[@]})) || { echo "no release archive in $1" >&2; exit 1; }
LC_ALL=C sha256sum "${archives[@]}" | LC_ALL=C sort -k2 >SHA256SUMS.tmp
mv SHA256SUMS.tmp SHA256SUMS
