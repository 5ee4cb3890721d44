#!/usr/bin/env bash
# Times the stampel browser on a folder of 2,000 mark files (listing, sorting
# by each column, the example of a 600 x 150 text stampel) and prints a
# Markdown table, best and median of N rounds.
#   bench/browser.sh [rounds]        default 7 rounds
# Run it on a quiet machine: the load average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-7}
script/bootstrap
build_dir=${STAMPELIER_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target bench_browser >/dev/null
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
QT_QPA_PLATFORM=offscreen "$build_dir/bench/bench_browser" --rounds "$rounds"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
