#!/usr/bin/env bash
# Times the editor window with a 600 × 150 text stampel over a 24-megapixel
# example: opening the example, and each mouse move while the stampel is
# dragged, placed anew or re-rendered. Prints a Markdown table.
#   bench/editor.sh [moves]        default 300 moves per row
# The example is made from the 18-megapixel photo of the Debian package
# mate-backgrounds (installed when missing, never committed), scaled up to
# 6000 × 4000 with a fine grain. Run it on a quiet machine: the load average
# is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
moves=${1:-300}

script/bootstrap --demo
build_dir=${STAMPELIER_BUILD_DIR:-build}
# Configured anew: a build folder made before this benchmark lacks its target.
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target bench_editor stampelier_resources >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build_dir/bin/empty.gif" "$work/"
photo=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg
[[ -f $photo ]] || photo=""

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
"$build_dir/bench/bench_editor" "$work" "$photo" "$moves"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
