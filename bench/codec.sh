#!/usr/bin/env bash
# Times decoding plus a quality-90 re-encoding (baseline, 4:2:0, standard
# Huffman tables) of real photos through our codecs and through
# libjpeg-turbo's own `djpeg | cjpeg`, on the same files in the same run, and
# prints milliseconds per photo (best of N rounds) as a Markdown table.
#   bench/codec.sh [rounds]        default 3 rounds
# The photos come from the Debian package mate-backgrounds, installed here
# when missing; none are kept in the repository. Run it on a quiet machine:
# the load average is printed before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}

if [[ $(dpkg-query -W -f='${Status}' mate-backgrounds 2>/dev/null || true) != "install ok installed" ]]; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends mate-backgrounds >/dev/null
fi
script/bootstrap
build_dir=${STAMPELIER_BUILD_DIR:-build}
# Configured anew: a build folder made before bench/ existed lacks its target.
cmake -S . -B "$build_dir" -G Ninja >/dev/null
cmake --build "$build_dir" --target bench_codecs >/dev/null
bench=$build_dir/bench/bench_codecs

root=/usr/share/backgrounds/mate
nature=("$root"/nature/*.jpg)
elephants=("$root"/abstract/Elephants_5640x3172.jpg)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }

# Wall and processor (user + system, both processes) milliseconds per photo
# of `djpeg | cjpeg`, one pair of processes per photo as a shell script would
# run them, in the round with the best wall time. cjpeg's defaults are
# baseline and standard Huffman tables; 2x2 is 4:2:0.
peer() {
  local out=$1; shift
  mkdir -p "$out"
  local best="" best_cpu="" real user sys
  local TIMEFORMAT='%3R %3U %3S'
  for ((r = 0; r < rounds; ++r)); do
    { time (for f in "$@"; do
              djpeg "$f" | cjpeg -quality 90 -sample 2x2 -outfile "$out/$(basename "$f")"
            done); } 2>"$work/time"
    read -r real user sys <"$work/time"
    if [[ -z $best ]] || awk -v a="$real" -v b="$best" 'BEGIN { exit !(a < b) }'; then
      best=$real
      best_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    fi
  done
  awk -v t="$best" -v c="$best_cpu" -v n=$# 'BEGIN { printf "%.1f %.1f", t * 1000 / n, c * 1000 / n }'
}

# "wall / processor" for a table cell.
cell() { echo "$1 / $2"; }

row() {
  local label=$1; shift
  cat "$@" >/dev/null # into the page cache for both sides
  local dir=$work/$RANDOM
  local ours peer_ms same=0
  ours=$("$bench" --rounds "$rounds" "$dir" "$@")
  peer_ms=$(peer "$dir/peer" "$@")
  for f in "$@"; do
    cmp -s "$dir/stream/$(basename "$f")" "$dir/peer/$(basename "$f")" && same=$((same + 1))
  done
  echo "| $label | $(cell $peer_ms) | $(cell $(awk '$1 == "stream" { print $3, $4 }' <<<"$ours")) |" \
       "$(cell $(awk '$1 == "whole" { print $3, $4 }' <<<"$ours")) | $same of $# |"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; libjpeg-turbo $(dpkg-query -W -f='${Version}' libjpeg62-turbo)"
echo
echo "ms per photo, wall / processor (user + system):"
echo
echo "| photos | \`djpeg \\| cjpeg\` | ours, streaming | ours, whole image | outputs identical to cjpeg's |"
echo "|---|---|---|---|---|"
row "12 photos of mate-backgrounds nature/ (1.3–4.9 MP, 2 progressive)" "${nature[@]}"
row "Elephants_5640x3172.jpg (18 MP, progressive)" "${elephants[@]}"
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
