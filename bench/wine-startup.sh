#!/usr/bin/env bash
# Start-up of the Windows build under Wine: the time from launch to the first
# painted window of the tool (bench_startup_ours.exe) beside a minimal Qt
# window with one Chinese label (bench_startup_reference.exe), both built with
# the same static Qt, run under the same Wine on a private Xvfb with the Wine
# server already running. Each program ends itself at its first paint; a run
# is timed from launch to its end. After a warm-up run each, the two run
# alternately (ABBA); the table row gives the medians and the median of the
# per-round ratios with their spread (lowest to highest).
#
#   bench/wine-startup.sh BENCH_FOLDER WINE_PREFIX [ROUNDS]   (ROUNDS defaults to 21)
set -euo pipefail
export LC_ALL=C.UTF-8

bin_dir=$(cd "${1:?usage: wine-startup.sh BENCH_FOLDER WINE_PREFIX [ROUNDS]}" && pwd)
prefix=${2:?usage: wine-startup.sh BENCH_FOLDER WINE_PREFIX [ROUNDS]}
rounds=${3:-21}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../tests/windows/wine.sh
source "$here/../tests/windows/wine.sh"

work=$(mktemp -d)
xvfb=
cleanup() {
    timeout 30 wineserver -k 2>/dev/null || true
    [[ -z $xvfb ]] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do grep -q '^[0-9]' "$work/display" && break; sleep 0.1; done
grep -q '^[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY
use_wine_prefix "$prefix"
wineserver --persistent

# run PROGRAM: prints the milliseconds from launch to its end at first paint.
run() {
    local start end
    start=$(date +%s%N)
    timeout -k 5 60 wine "$bin_dir/$1.exe" --launch-ns=0 >"$work/out" 2>&1 ||
        { echo "$1 failed: $(cat "$work/out")" >&2; exit 1; }
    end=$(date +%s%N)
    grep -q '^first_paint_ns=' "$work/out" || { echo "$1 reported no first paint" >&2; exit 1; }
    echo $(((end - start) / 1000))
}

run bench_startup_ours >/dev/null
run bench_startup_reference >/dev/null
: >"$work/rounds"
for ((i = 0; i < rounds; i++)); do
    if ((i % 2 == 0)); then
        a=$(run bench_startup_ours) b=$(run bench_startup_reference)
    else
        b=$(run bench_startup_reference) a=$(run bench_startup_ours)
    fi
    echo "$a $b" >>"$work/rounds"
    awk -v i=$((i + 1)) '{ printf "  round %2d: ours %7.1f ms  reference %7.1f ms\n", i, $1 / 1000, $2 / 1000 }' \
        <<<"$a $b" >&2
done

# The row: medians of each program's times and of the per-round ratios.
awk -v rounds="$rounds" '
    function median(v, n,    i, j, t) {
        for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { a[NR] = $1; b[NR] = $2; r[NR] = $1 / $2; lo = NR == 1 || r[NR] < lo ? r[NR] : lo; hi = r[NR] > hi ? r[NR] : hi }
    END {
        m = median(r, NR)
        printf "ROW\tstart-up under Wine: launch to first painted window (median of %d)\t%.0f ms\t%.0f ms\t%.3f× (rounds %.3f–%.3f)\t≤ 1.2× ref\t%s\n",
            rounds, median(a, NR) / 1000, median(b, NR) / 1000, m, lo, hi, m <= 1.2 ? "yes" : "no"
    }' "$work/rounds"
