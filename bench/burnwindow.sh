#!/usr/bin/env bash
# The burn window's speed (bench/burnwindow.cpp), offscreen: the example of a
# 24-megapixel photo, the file list of a folder of 5,000 photos, and a burn
# of 48 photos from the window against `stampel burn` with the same jobs.
#
#   bench/burnwindow.sh [--rounds N] [--wait-quiet]
#
# The photos come from the Debian package mate-backgrounds (installed when
# missing, never committed): the twelve photos of nature/, four copies each,
# and two 24-megapixel photos made from abstract/Elephants_5640x3172.jpg by
# ImageMagick (enlarged to 6000 × 4000, one of them mirrored, JPEG quality
# 90). --wait-quiet waits (up to 30 minutes) until the load average of the
# last minute is below 0.5.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/common.sh
rounds=3
bench_options "bench/burnwindow.sh [--rounds N] [--wait-quiet]" "$@"
bench_build stampel bench_burnwindow

work=$PWD/bench/work-window
rm -rf "$work"
backgrounds=/usr/share/backgrounds/mate
bench_workload "$work/many"
convert=/usr/bin/convert-im6.q16
"$convert" "$backgrounds/abstract/Elephants_5640x3172.jpg" -resize '6000x4000!' -sampling-factor 2x2 -quality 90 "$work/big1.jpg"
"$convert" "$backgrounds/abstract/Elephants_5640x3172.jpg" -flop -resize '6000x4000!' -sampling-factor 2x2 -quality 90 "$work/big2.jpg"

bench_wait_quiet
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
QT_QPA_PLATFORM=offscreen "$build_dir/bench/bench_burnwindow" "$work" "$build_dir/bin/stampel" \
  "$build_dir/bin/markfile/Credit line.bmk" "$work/big1.jpg" "$work/big2.jpg" "$rounds" "$work"/many/*.jpg
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
