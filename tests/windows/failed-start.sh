#!/usr/bin/env bash
# Checks that the launcher names a Wine that ends before the program runs,
# with Wine's status and what it printed:
#
#   failed-start.sh LAUNCHER [LAUNCHER ARGS...] PROGRAM.exe
#
# The page Windows keeps at 0x7ffe0000 is taken before Wine starts, as a heap
# the kernel placed there at random takes it: by a library loaded into the
# launcher, built here with the host's C compiler. Wine then ends at once
# with status 1 and one error line, which alone would leave a test with no
# output at all.
set -euo pipefail
(($# >= 2)) || { echo "usage: $0 LAUNCHER [LAUNCHER ARGS...] PROGRAM.exe" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/take.c" <<'C'
#include <sys/mman.h>
__attribute__((constructor)) static void take_shared_user_data(void)
{
    mmap((void *)0x7ffe0000, 0x10000, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
}
C
cc -shared -fPIC -o "$work/take.so" "$work/take.c"
status=0
LD_PRELOAD=$work/take.so "$@" >"$work/output" 2>&1 || status=$?
cat "$work/output"
fail() {
    echo "FAIL: $1" >&2
    exit 1
}
((status == 1)) || fail "the launcher ended with status $status, not Wine's 1"
grep -qE '^wine-run.sh: Wine ended with status 1 after [0-9.]+ s before .+ printed anything$' "$work/output" ||
    fail "the launcher does not say that Wine ended before the program printed anything"
grep -qF 'failed to map the shared user data' "$work/output" || fail "Wine's error line is not shown"
echo "PASS: the failed start is named with Wine's status and its line"
