#!/usr/bin/env bash
# Times `stampel burn` with and without smooth edges on the same 48 photos in
# the same run, and prints a Markdown table: milliseconds per photo (best of
# N rounds, the two forms taking turns within each round) and the ratio of
# the two. Target: the burn with smooth edges within 1.03 × the burn without.
#
#   bench/smooth.sh [--rounds N] [--jobs N] [--wait-quiet]
#
# --wait-quiet waits (up to 30 minutes) until the load average of the last
# minute is below 0.5 before measuring: another build on the machine moves
# the figures by more than the difference measured here. The load before and
# after is printed either way.
#
# Corpus (Debian package mate-backgrounds, installed when missing, never
# committed): the twelve photos of nature/, four copies each (48 photos of
# 1.3 to 5 megapixels). The mark is the sample credit line at 30 %
# see-through, as in bench/burn.sh; `--smooth` switches its smooth edges on.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/common.sh
rounds=5
jobs=1
bench_options "bench/smooth.sh [--rounds N] [--jobs N] [--wait-quiet]" "$@"
bench_build stampel
stampel=$build_dir/bin/stampel

work=$PWD/bench/work/smooth
rm -rf "$work"
mkdir -p "$work"/out
bench_workload "$work/many"
sed 's/^watermerk=.*/watermerk=30/' "$build_dir/bin/markfile/Credit line.bmk" >"$work/Bench.bmk"
files=("$work"/many/*.jpg)
cat "${files[@]}" >/dev/null # into the page cache for both forms alike

bench_wait_quiet
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; --jobs $jobs; best of $rounds rounds"

# One burn: wall milliseconds.
burn() {
  local out=$work/out/$1; shift
  rm -rf "$out"
  local start end
  start=$(date +%s%N)
  "$stampel" burn --mark "$work/Bench.bmk" --dest "$out" --jobs "$jobs" --quiet "$@" "${files[@]}"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

best_plain=
best_smooth=
for ((r = 0; r < rounds; ++r)); do
  # Turns alternate which form goes first, so that neither always meets a
  # warmer or a busier machine.
  if ((r % 2 == 0)); then
    plain=$(burn plain); smooth=$(burn smooth --smooth)
  else
    smooth=$(burn smooth --smooth); plain=$(burn plain)
  fi
  if [[ -z $best_plain || $plain -lt $best_plain ]]; then best_plain=$plain; fi
  if [[ -z $best_smooth || $smooth -lt $best_smooth ]]; then best_smooth=$smooth; fi
done

n=${#files[@]}
echo
echo "| form | ms per photo | × without |"
echo "|---|---|---|"
awk -v p="$best_plain" -v s="$best_smooth" -v n="$n" 'BEGIN {
  printf "| stampel burn, credit line at 30 %% | %.1f | 1.000 |\n", p / n
  printf "| stampel burn --smooth, the same | %.1f | %.3f |\n", s / n, s / p
  printf "\nTarget: with smooth edges within 1.03 × without: %s.\n", (s <= 1.03 * p) ? "met" : "MISSED"
}'
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$work"
