#!/usr/bin/env bash
# Builds the optimised program and the benchmark programs, then runs every benchmark:
#   - per-call times of the calculator's actions (callbench), with the x87 and with the software extended type;
#   - the planner's answer table, chart curve and value update, and random questions (planbench), with both types
#     likewise; the cheapest-mix search over random questions (mixbench), with both;
#   - the planner's window from a change to its answers shown, and its panels' redraws (plannerwinbench);
#   - a chain of 10,000 waves and the fewest units per wave for nine types (wavebench), with both types likewise;
#   - batch throughput of orvane-cli in battles per second on one core (clibench);
#   - start-up to the first exposed main window, and peak memory, against a bare Qt window (startbench), on the
#     offscreen platform and on a real X server (Xvfb).
# Usage: scripts/bench.sh [start-up runs per program, default 30]
# Build folders: build/release and build/soft (the presets'), or ORVANE_BENCH_NATIVE / ORVANE_BENCH_SOFT.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-30}"
native="${ORVANE_BENCH_NATIVE:-build/release}"
soft="${ORVANE_BENCH_SOFT:-build/soft}"
scripts/setup.sh

configure() { # $1: build folder, then extra cache settings
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON "$@" >/dev/null
}
configure "$native" -DORVANE_SOFT_EXTENDED=OFF
cmake --build "$native" --target callbench planbench mixbench plannerwinbench wavebench clibench orvane-cli startbench \
    orvane_bare orvane_startprobe
configure "$soft" -DORVANE_SOFT_EXTENDED=ON
cmake --build "$soft" --target callbench planbench mixbench wavebench

echo "== machine"
echo "cores: $(nproc); CPU: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1);" \
    "RAM: $(awk '/^MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo)"

echo "== per call"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
"$native/bench/callbench" | tee "$out/native"
"$soft/bench/callbench" | tee "$out/soft"
ns() { awk -v name="$1" 'index($0, name) == 1 || index($0, "  " name) == 1 { print $(NF - 2) }' "$2"; }
for what in "resolution, full sheet" "its arithmetic alone"; do
    awk -v s="$(ns "$what" "$out/soft")" -v n="$(ns "$what" "$out/native")" -v w="$what" \
        'BEGIN { printf "software/native, %s: %.2f\n", w, s / n }'
done

echo "== planner"
"$native/bench/planbench"
"$soft/bench/planbench"
"$native/bench/plannerwinbench"

echo "== cheapest mix"
"$native/bench/mixbench"
"$soft/bench/mixbench"

echo "== waves"
"$native/bench/wavebench"
"$soft/bench/wavebench"

echo "== orvane-cli batch"
"$native/bench/clibench" "$native/src/cli/orvane-cli"

echo "== start-up and peak memory"
"$native/bench/startbench" -n "$runs" -p offscreen "$native/bench/orvane_startprobe" "$native/bench/orvane_bare"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    "$native/bench/startbench" -n "$runs" -p xcb "$native/bench/orvane_startprobe" "$native/bench/orvane_bare"
