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
script/build >/dev/null
build_dir=${STAMPELIER_BUILD_DIR:-build}
bench=$build_dir/bench/bench_codecs

root=/usr/share/backgrounds/mate
nature=("$root"/nature/*.jpg)
elephants=("$root"/abstract/Elephants_5640x3172.jpg)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }

# Best milliseconds per photo of `djpeg | cjpeg`, one pair of processes per
# photo as a shell script would run them. cjpeg's defaults are baseline and
# standard Huffman tables; 2x2 is 4:2:0.
peer() {
  local out=$1; shift
  mkdir -p "$out"
  local best=""
  for ((r = 0; r < rounds; ++r)); do
    local start=$(now)
    for f in "$@"; do
      djpeg "$f" | cjpeg -quality 90 -sample 2x2 -outfile "$out/$(basename "$f")"
    done
    local ms=$(( ($(now) - start) / 1000000 ))
    [[ -z $best || $ms -lt $best ]] && best=$ms
  done
  awk -v t="$best" -v n=$# 'BEGIN { printf "%.1f", t / n }'
}

row() {
  local label=$1; shift
  cat "$@" >/dev/null # into the page cache for both sides
  local dir=$work/$RANDOM
  local ours stream whole peer_ms same=0
  ours=$("$bench" --rounds "$rounds" "$dir" "$@")
  stream=$(awk '$1 == "stream" { print $3 }' <<<"$ours")
  whole=$(awk '$1 == "whole" { print $3 }' <<<"$ours")
  peer_ms=$(peer "$dir/peer" "$@")
  for f in "$@"; do
    cmp -s "$dir/stream/$(basename "$f")" "$dir/peer/$(basename "$f")" && same=$((same + 1))
  done
  echo "| $label | $peer_ms | $stream | $whole | $same of $# |"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; libjpeg-turbo $(dpkg-query -W -f='${Version}' libjpeg62-turbo)"
echo
echo "| photos | \`djpeg \\| cjpeg\` ms/photo | ours, streaming ms/photo | ours, whole image ms/photo | outputs identical to cjpeg's |"
echo "|---|---|---|---|---|"
row "12 photos of mate-backgrounds nature/ (1.3–4.9 MP, 2 progressive)" "${nature[@]}"
row "Elephants_5640x3172.jpg (18 MP, progressive)" "${elephants[@]}"
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
