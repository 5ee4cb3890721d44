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

rounds=3
wait_quiet=0
while (($#)); do
  case "$1" in
    --rounds) rounds=$2; shift ;;
    --wait-quiet) wait_quiet=1 ;;
    *) echo "usage: bench/burnwindow.sh [--rounds N] [--wait-quiet]" >&2; exit 2 ;;
  esac
  shift
done

script/bootstrap --bench >&2
build_dir=${STAMPELIER_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target stampel bench_burnwindow stampelier_resources >/dev/null

work=$PWD/bench/work-window
rm -rf "$work"
mkdir -p "$work/many"
backgrounds=/usr/share/backgrounds/mate
for i in 1 2 3 4; do
  for photo in "$backgrounds"/nature/*.jpg; do
    cp "$photo" "$work/many/$(basename "$photo" .jpg)_$i.jpg"
  done
done
convert=/usr/bin/convert-im6.q16
"$convert" "$backgrounds/abstract/Elephants_5640x3172.jpg" -resize '6000x4000!' -sampling-factor 2x2 -quality 90 "$work/big1.jpg"
"$convert" "$backgrounds/abstract/Elephants_5640x3172.jpg" -flop -resize '6000x4000!' -sampling-factor 2x2 -quality 90 "$work/big2.jpg"

if ((wait_quiet)); then
  for _ in $(seq 180); do
    awk '{exit !($1 < 0.5)}' /proc/loadavg && break
    sleep 10
  done
fi
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores"
QT_QPA_PLATFORM=offscreen "$build_dir/bench/bench_burnwindow" "$work" "$PWD/$build_dir/bin/stampel" \
  "$PWD/$build_dir/bin/markfile/Credit line.bmk" "$work/big1.jpg" "$work/big2.jpg" "$rounds" "$work"/many/*.jpg
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
