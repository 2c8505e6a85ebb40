#!/usr/bin/env bash
# Runs every benchmark and prints one table:
#   | benchmark | ours | reference | ratio | target | met? |
#
#   bench/run-all.sh <folder of the built benchmarks>
#
# The programs that write files (sys.ini beside themselves, the Save files)
# run as copies in a temporary folder on a disk (not tmpfs), removed at the
# end. The table goes to stdout; progress to stderr; every single run and
# set-up note to bench-details.log beside the benchmarks.
set -uo pipefail
export LC_ALL=C.UTF-8

bin_dir=$(cd "${1:?usage: run-all.sh <folder of the built benchmarks>}" && pwd)
log="$bin_dir/bench-details.log"
: >"$log"

# A temporary folder on a real disk: $TMPDIR or /tmp, unless that is tmpfs.
work=""
xvfb=""
cleanup() {
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; fi
    [ -n "$work" ] && rm -rf -- "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for parent in "${TMPDIR:-/tmp}" /var/tmp "$bin_dir"; do
    if [ -d "$parent" ] && [ -w "$parent" ] && [ "$(stat -f -c %T "$parent")" != tmpfs ]; then
        work=$(mktemp -d "$parent/cafelayout-bench.XXXXXX") && break
    fi
done
[ -n "$work" ] || { echo "run-all.sh: no writable folder on a disk" >&2; exit 1; }
cp "$bin_dir/bench_filter" "$bin_dir/bench_layoutfile" "$bin_dir/bench_drag" "$work/"

rows=()
failed=0
run() { # run <title> <program> [args...]
    local title=$1 out status
    shift
    echo "bench: $title ..." >&2
    echo "=== $title: $*" >>"$log"
    out=$("$@" 2>>"$log")
    status=$?
    echo "$out" | grep -v '^ROW' >>"$log"
    if [ $status -ne 0 ] || ! grep -q '^ROW' <<<"$out"; then
        rows+=("$title: FAILED (exit status $status, see $log)	-	-	-	-	NO")
        failed=1
        return
    fi
    while IFS= read -r line; do rows+=("${line#ROW	}"); done < <(grep '^ROW' <<<"$out")
}

# How busy the machine is with other work, in % of all CPUs over one second.
cpu_busy() {
    local a b
    read -r -a a < <(head -1 /proc/stat)
    sleep 1
    read -r -a b < <(head -1 /proc/stat)
    local total=0 i
    for i in 1 2 3 4 5 6 7 8; do total=$((total + b[i] - a[i])); done
    local idle=$((b[4] + b[5] - a[4] - a[5]))
    echo $(((total - idle) * 100 / (total > 0 ? total : 1)))
}
busy_before=$(cpu_busy)
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
run "start-up" "$bin_dir/bench_startup"
run "start-up with a floor plan" "$bin_dir/bench_floorplan"
# The plans operators have: a phone photo and a scan, shown whole.
run "floor plan: phone photo" "$bin_dir/bench_floorplan" --picture phone-photo --runs 11
run "floor plan: scan" "$bin_dir/bench_floorplan" --picture scan --runs 11
run "floor plan: phone photo, instructions" "$bin_dir/bench_fitcost"
# Files built to harm, and the largest pictures the memory bound lets through:
# the time to an answering window and the peak memory once the picture is read.
run "floor plan: PNG text bomb" "$bin_dir/bench_floorplan" --picture text-bomb --runs 11
run "floor plan: JPEG scan bomb" "$bin_dir/bench_floorplan" --picture scan-bomb --runs 11
run "floor plan: largest PNG" "$bin_dir/bench_floorplan" --picture near-limit-png --runs 7
run "floor plan: largest progressive JPEG" "$bin_dir/bench_floorplan" --picture near-limit-jpeg --runs 7
run "floor plan: PNG chunk past the end" "$bin_dir/bench_floorplan" --picture overrun-png --runs 7
run "floor plan: JPEG of marker pairs" "$bin_dir/bench_floorplan" --picture marker-pairs-jpeg --runs 5
run "floor plan: PNG of chunk pairs" "$bin_dir/bench_floorplan" --picture chunk-pairs-png --runs 5
run "floor plan: 16-bit BMP with alpha" "$bin_dir/bench_floorplan" --picture alpha-bmp16 --runs 5
run "floor plan: largest 16-bit BMP with alpha" "$bin_dir/bench_floorplan" --picture near-limit-alpha-bmp16 --runs 5
run "message filter" env QT_QPA_PLATFORM=offscreen "$work/bench_filter"
run "layout file" env QT_QPA_PLATFORM=offscreen "$work/bench_layoutfile"

# The drag under a private Xvfb on a display number it picks itself; the
# number comes on fd 3, with a line end, once the server accepts connections.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >>"$log" 2>&1 &
xvfb=$!
for _ in $(seq 600); do
    read -r display_number <"$work/display" && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
done
# Then the instructions of one move, counted by callgrind: bench_drag writes
# the counts of each window's moves as a dump of their own. They include the
# event loop's wake-ups while a move is on its way, and a busy machine (or X
# server) splits a move's events over more wake-ups: the counts are steadier
# than the times, but not free of the load; read them from an idle machine.
drag_instructions() {
    local moves=100 ours="" reference="" dump name count
    (cd "$work" && env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS DISPLAY=":$display_number" \
        XDG_RUNTIME_DIR="$work" valgrind --tool=callgrind --callgrind-out-file="$work/drag.cg" \
        "$work/bench_drag" --rounds 1 --moves $moves) >>"$log" 2>&1 || return 1
    for dump in "$work"/drag.cg.*; do
        name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
        count=$(sed -n 's/^summary: //p' "$dump")
        case $name in
        ours) ours=$((count / moves)) ;;
        reference) reference=$((count / moves)) ;;
        esac
    done
    [ -n "$ours" ] && [ -n "$reference" ] || return 1
    awk -v o="$ours" -v r="$reference" 'BEGIN {
        printf "ROW\tdrag: instructions per mouse move among 60 markers (callgrind, 100 moves)\t%.0f k instr.\t%.0f k instr. a QLabel\t%.3f×\t≤ 1.5× ref\t%s\n",
            o / 1000, r / 1000, o / r, (o <= 1.5 * r) ? "yes" : "NO" }'
}
if [ -n "${display_number:-}" ]; then
    run "drag" env -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS DISPLAY=":$display_number" \
        XDG_RUNTIME_DIR="$work" "$work/bench_drag"
    run "drag, instructions" drag_instructions
else
    rows+=("drag: FAILED (Xvfb did not start, see $log)	-	-	-	-	NO")
    failed=1
fi
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
xvfb=""
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The table, its columns padded to their widths (in characters, not bytes).
header="benchmark	ours	reference	ratio	target	met?"
widths=(0 0 0 0 0 0)
for line in "$header" "${rows[@]}"; do
    IFS='	' read -r -a cells <<<"$line"
    for i in "${!widths[@]}"; do
        cell=${cells[$i]:-}
        [ ${#cell} -gt "${widths[$i]}" ] && widths[$i]=${#cell}
    done
done
print_row() {
    local cells i cell text="|"
    IFS='	' read -r -a cells <<<"$1"
    for i in "${!widths[@]}"; do
        cell=${cells[$i]:-}
        text+=" $cell$(printf '%*s' $((widths[i] - ${#cell})) '') |"
    done
    echo "$text"
}
print_row "$header"
rule="|"
for w in "${widths[@]}"; do rule+="$(printf '%*s' $((w + 2)) '' | tr ' ' '-')|"; done
echo "$rule"
for line in "${rows[@]}"; do print_row "$line"; done

disk=$(df -T "$work" | awk 'NR == 2 { print $2 " on " $1 }')
echo
echo "Release build; $(nproc) CPUs; ${busy_before}% busy with other work just before the run;" \
    "load average $load_before before, $load_after after."
if [ "$busy_before" -gt 20 ]; then
    echo "Other work was running: the timings above are likely inflated; run again when the machine is idle."
fi
echo "Start-up and drag under a private Xvfb (no window manager); filter and layout file on the offscreen platform."
echo "Layout files written in $work ($disk). Single runs: $log"
exit $failed
