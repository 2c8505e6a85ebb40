#!/usr/bin/env bash
# Start-up of the Windows build under Wine, on a private Xvfb with the Wine
# server already running (as on a booted Windows), with only Latin fonts on
# the system as the Windows tests have it, so the tool draws its Chinese texts
# with the font inside it. Two comparisons, each a table row or two:
#
# 1. Launch to first paint of the tool (bench_startup_ours.exe) beside a
#    minimal Qt window with one Chinese label (bench_startup_reference.exe),
#    both built with the same static Qt; each ends itself at its first paint.
# 2. Launch to the window shown and resting, and private memory at rest
#    (Private_Clean + Private_Dirty of the program's Wine process in smaps),
#    of the tool (bench_idle_ours.exe) beside a plain Win32 window of the same
#    size with one Chinese label (bench_idle_plain.exe, no toolkit), the
#    minimal Qt window (bench_idle_qt.exe) and the same window built with the
#    tool's start-up measures (bench_idle_qt_lean.exe, Qt's floor under the
#    tool) shown beside them. Each writes
#    "idle" once its loop rests after painting and ends when its input ends;
#    the memory is read a moment after that line.
#
# After a warm-up run each, the programs run alternately (forward, then
# backward); each row gives the medians and the median of the per-round
# ratios with their quartiles and range. The smaps of each program's last
# run are kept in BENCH_FOLDER/wine-idle-smaps-NAME.txt.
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
fixed_addresses "$0" "$@"

work=$(mktemp -d)
xvfb=
app=
cleanup() {
    [[ -z $app ]] || { kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true; }
    timeout 30 wineserver -k 2>/dev/null || true
    [[ -z $xvfb ]] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <cachedir>$work/fontconfig</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE=$work/fonts.conf
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do grep -q '^[0-9]' "$work/display" && break; sleep 0.1; done
grep -q '^[0-9]' "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY
use_wine_prefix "$prefix"
# Wine keeps every font file it has seen in its registry and loads them again:
# a prefix once used with the host's fonts shown is made anew.
# shellcheck disable=SC1003  # backslashes as the registry files write them
if grep -hF '="Z:' "$WINEPREFIX/system.reg" "$WINEPREFIX/user.reg" | grep -qvF '\\liberation\\'; then
    rm -rf "$WINEPREFIX"
    use_wine_prefix "$prefix"
fi
wineserver --persistent

# median, quartiles and range of the numbers on stdin, one a line
stats() { sort -g | awk '{ v[NR] = $1 } function q(p,   i) { i = 1 + (NR - 1) * p; return v[int(i)] + (i - int(i)) * (v[int(i) + 1] - v[int(i)]) }
    END { printf "%s %s %s %s %s\n", q(0.5), q(0.25), q(0.75), v[1], v[NR] }'; }

# row TITLE OURS_COLUMN REF_COLUMN TARGET UNIT_DIVISOR UNIT LIMIT: a table row
# from the per-round file $work/rounds (columns are 1-based).
row() {
    local title=$1 a=$2 b=$3 target=$4 div=$5 unit=$6 limit=$7 ours ref ratio
    read -r ours _ <<<"$(awk -v c="$a" '{ print $c }' "$work/rounds" | stats)"
    read -r ref _ <<<"$(awk -v c="$b" '{ print $c }' "$work/rounds" | stats)"
    read -r ratio q1 q3 lo hi <<<"$(awk -v a="$a" -v b="$b" '{ print $a / $b }' "$work/rounds" | stats)"
    awk -v t="$title" -v o="$ours" -v r="$ref" -v m="$ratio" -v q1="$q1" -v q3="$q3" -v lo="$lo" -v hi="$hi" \
        -v target="$target" -v d="$div" -v u="$unit" -v limit="$limit" 'BEGIN {
        printf "ROW\t%s\t%.1f %s\t%.1f %s\t%.2f× (quartiles %.2f–%.2f, rounds %.2f–%.2f)\t%s\t%s\n",
            t, o / d, u, r / d, u, m, q1, q3, lo, hi, target, limit == "" ? "-" : (m <= limit ? "yes" : "NO") }'
}

# first_paint PROGRAM: prints the microseconds from launch to its end at first paint.
first_paint() {
    local start end
    start=${EPOCHREALTIME/./}
    timeout -k 5 60 wine "$bin_dir/$1.exe" --launch-ns=0 >"$work/out" 2>&1 ||
        { echo "$1 failed: $(cat "$work/out")" >&2; exit 1; }
    end=${EPOCHREALTIME/./}
    grep -q '^first_paint_ns=' "$work/out" || { echo "$1 reported no first paint" >&2; exit 1; }
    echo $((end - start))
}

# until_idle PROGRAM: prints the microseconds from launch to its "idle" line
# and its private memory in KiB a moment later; then ends it by ending its input.
until_idle() {
    local start end line kib
    rm -f "$work/in" "$work/out"
    mkfifo "$work/in" "$work/out"
    start=${EPOCHREALTIME/./}
    timeout -k 5 60 wine "$bin_dir/$1.exe" <"$work/in" >"$work/out" 2>"$work/err" &
    app=$!
    exec 7>"$work/in" 8<"$work/out"
    read -r -t 60 line <&8 || true
    end=${EPOCHREALTIME/./}
    [[ $line == idle ]] || { echo "$1 did not rest: $(cat "$work/err")" >&2; exit 1; }
    sleep 0.3
    # timeout runs wine as its child, which becomes the program's process
    cp "/proc/$(pgrep -P "$app")/smaps" "$bin_dir/wine-idle-smaps-$1.txt"
    kib=$(awk '/^Private_(Clean|Dirty):/ { s += $2 } END { print s }' "$bin_dir/wine-idle-smaps-$1.txt")
    exec 7>&- 8<&-
    # What happens after the measurement does not count; an end by a signal
    # (Wine ends a process whose thread called ExitProcess while another
    # waits, now and then, with SIGKILL) is noted.
    wait "$app" || echo "note: $1 ended with status $?" >&2
    app=
    echo "$((end - start)) $kib"
}

echo "1. launch to first paint, $rounds rounds" >&2
first_paint bench_startup_ours >/dev/null
first_paint bench_startup_reference >/dev/null
: >"$work/rounds"
for ((i = 0; i < rounds; i++)); do
    if ((i % 2 == 0)); then
        a=$(first_paint bench_startup_ours) b=$(first_paint bench_startup_reference)
    else
        b=$(first_paint bench_startup_reference) a=$(first_paint bench_startup_ours)
    fi
    echo "$a $b" >>"$work/rounds"
    printf '  round %2d: ours %7.1f ms  minimal Qt %7.1f ms\n' $((i + 1)) "${a}e-3" "${b}e-3" >&2
done
row "start-up under Wine: launch to first painted window (median of $rounds)" 1 2 "≤ 1.2× minimal Qt" 1000 ms 1.2 \
    >"$work/table"

echo "2. launch to a resting window, and private memory at rest, $rounds rounds" >&2
programs=(bench_idle_ours bench_idle_qt bench_idle_qt_lean bench_idle_plain)
names=(ours "minimal Qt" "lean Qt" "plain Win32")
for p in "${programs[@]}"; do until_idle "$p" >/dev/null; done
: >"$work/rounds"
for ((i = 0; i < rounds; i++)); do
    got=() times=() kibs=() report=""
    if ((i % 2 == 0)); then order=(0 1 2 3); else order=(3 2 1 0); fi
    for k in "${order[@]}"; do got[$k]=$(until_idle "${programs[k]}"); done
    for k in 0 1 2 3; do
        read -r t m <<<"${got[k]}"
        times+=("$t") kibs+=("$m")
        report+=$(printf '  %s %7.1f ms %6.1f MiB' "${names[k]}" "${t}e-3" "$(bc -l <<<"$m/1024")")
    done
    echo "${times[*]} ${kibs[*]}" >>"$work/rounds"
    printf '  round %2d:%s\n' $((i + 1)) "$report" >&2
done
{
    row "start-up under Wine: launch to window shown and resting (median of $rounds), vs plain Win32" 1 4 \
        "≤ 1.3× plain Win32" 1000 ms 1.3
    row "start-up under Wine: private memory at rest (median of $rounds), vs plain Win32" 5 8 \
        "≤ 45 MiB" 1024 MiB ""
    row "  the same for a minimal Qt window: launch to resting window, vs plain Win32" 2 4 "-" 1000 ms ""
    row "  the same for a minimal Qt window: private memory at rest, vs plain Win32" 6 8 "-" 1024 MiB ""
    row "  the same for the minimal Qt window built as the tool is (Qt's floor): launch to resting window, vs plain Win32" \
        3 4 "-" 1000 ms ""
    row "  the same for the minimal Qt window built as the tool is: private memory at rest, vs plain Win32" 7 8 "-" \
        1024 MiB ""
    row "  the tool against that window: launch to resting window" 1 3 "-" 1000 ms ""
} >>"$work/table"
# the memory target is absolute
ours_mib=$(awk '{ print $5 / 1024 }' "$work/rounds" | stats | cut -d' ' -f1)
awk -F'\t' -v m="$ours_mib" 'BEGIN { OFS = FS } $2 ~ /private memory at rest \(/ { $7 = m <= 45 ? "yes" : "NO" } { print }' \
    "$work/table" >"$work/table2"

echo "| benchmark | ours | reference | ratio | target | met? |"
echo "|---|---|---|---|---|---|"
cut -f2- "$work/table2" | sed 's/\t/ | /g; s/^/| /; s/$/ |/'
