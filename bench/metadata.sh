#!/usr/bin/env bash
# What keeping the photos' information costs a burn: `stampel burn` of the
# 48-photo workload with --metadata keep, no-location and strip, in the same
# run, best of N rounds, as a Markdown table with each policy's cost over
# strip (the burn that reads and writes no information).
#
#   bench/metadata.sh [--rounds N] [--jobs N] [--preserve-jpeg]
#
# With --preserve-jpeg every burn keeps the JPEG quality (only the stampel's
# area encoded again), whose information is written beside blocks copied as
# they are: there the blocks' cost is a smaller part of a photo's.
#
# Corpus: the twelve photos of nature/ of the Debian package mate-backgrounds
# (installed when missing, never committed), four copies each, every copy
# given a photographer's information first (bench_informphotos: EXIF with
# camera, copyright, GPS and a thumbnail, a Display P3 colour profile, XMP,
# IPTC). Run it on a quiet machine: another build doubles the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/common.sh

rounds=5
jobs=2
preserve=()
while (($#)); do
  case "$1" in
    --rounds) rounds=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --preserve-jpeg) preserve=(--preserve-jpeg) ;;
    *) echo "usage: bench/metadata.sh [--rounds N] [--jobs N] [--preserve-jpeg]" >&2; exit 2 ;;
  esac
  shift
done

bench_build stampel bench_informphotos
stampel=$build_dir/bin/stampel

work=$PWD/bench/work-metadata
rm -rf "$work"
bench_workload "$work/photos"
"$build_dir/bench/bench_informphotos" "$work"/photos/*.jpg 2>/dev/null
mark="$build_dir/bin/markfile/Credit line.bmk"
cat "$work"/photos/*.jpg >/dev/null # into the page cache

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; --jobs $jobs ${preserve[*]}; best of $rounds rounds"
# Wall time, and processor time (user + system), which another program on
# the machine disturbs less; the best round of each counts.
policies=(strip keep no-location)
declare -A wall cpu
for ((r = 0; r < rounds; ++r)); do
  for policy in "${policies[@]}"; do
    rm -rf "$work/out"
    /usr/bin/time -o "$work/time" -f "%e %U %S" \
      "$stampel" burn --quiet --jobs "$jobs" "${preserve[@]}" --metadata "$policy" --mark "$mark" --dest "$work/out" "$work/photos"
    read -r e u s <"$work/time"
    w=$(awk -v e="$e" 'BEGIN { printf "%d", e * 1000 }')
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%d", (u + s) * 1000 }')
    if [[ -z ${wall[$policy]:-} || $w -lt ${wall[$policy]} ]]; then wall[$policy]=$w; fi
    if [[ -z ${cpu[$policy]:-} || $c -lt ${cpu[$policy]} ]]; then cpu[$policy]=$c; fi
  done
done

n=$(ls "$work/photos" | wc -l)
echo
echo "| --metadata | wall ms per photo | cost over strip | processor ms per photo | cost over strip |"
echo "|---|---|---|---|---|"
for policy in "${policies[@]}"; do
  awk -v p="$policy" -v w="${wall[$policy]}" -v ws="${wall[strip]}" -v c="${cpu[$policy]}" -v cs="${cpu[strip]}" -v n="$n" \
      'BEGIN { printf "| %s | %.1f | %+.1f %% | %.1f | %+.1f %% |\n", p, w / n, (w - ws) * 100 / ws, c / n, (c - cs) * 100 / cs }'
done
awk -v k="${wall[keep]}" -v s="${wall[strip]}" -v ck="${cpu[keep]}" -v cs="${cpu[strip]}" \
    'BEGIN { c = (k - s) * 100 / s; p = (ck - cs) * 100 / cs
             printf "\nTarget: keep costs at most 3 %% over strip: wall %+.1f %% (%s), processor %+.1f %% (%s).\n", c, c <= 3 ? "met" : "MISSED", p, p <= 3 ? "met" : "MISSED" }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$work"
