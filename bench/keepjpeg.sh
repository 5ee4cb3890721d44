#!/usr/bin/env bash
# Times "Keep JPEG quality" (`stampel burn --preserve-jpeg`) against the floor
# of an ordinary burn (decode plus re-encode) and against the ordinary burn,
# on the same photos in the same run, and prints Markdown tables: wall and
# processor milliseconds per photo (best of N rounds), the ratio to the
# floor, and the size of the written files against the sources'.
#
#   bench/keepjpeg.sh [--rounds N] [--wait-quiet]
#
# Two corpora from the Debian package mate-backgrounds (installed when
# missing, never committed): the twelve photos of nature/, four copies each
# (48 photos of 1.3 to 5 megapixels, as bench/burn.sh), whose Huffman tables
# were optimized for each photo; and the same 48 stored again by jpegtran
# with the standard tables, as cameras write them (the coefficients are the
# same, only the coding differs).
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/common.sh
rounds=3
bench_options "bench/keepjpeg.sh [--rounds N] [--wait-quiet]" "$@"
bench_build stampel bench_floor
command -v jpegtran >/dev/null || { echo "jpegtran (libjpeg-turbo-progs) is missing" >&2; exit 1; }
stampel=$build_dir/bin/stampel
floor=$build_dir/bench/bench_floor
gnutime=/usr/bin/time

work=$PWD/bench/work-keepjpeg
rm -rf "$work"
mkdir -p "$work"/standard
bench_workload "$work/optimized"
for photo in "$work"/optimized/*.jpg; do
  jpegtran -copy all "$photo" >"$work/standard/$(basename "$photo")"
done
# The mark of bench/burn.sh: the sample credit line at 30 % see-through.
sed 's/^watermerk=.*/watermerk=30/' "$build_dir/bin/markfile/Credit line.bmk" >"$work/Bench.bmk"

bench_wait_quiet
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; libjpeg-turbo $(dpkg-query -W -f='${Version}' libjpeg62-turbo)"

forms=(floor plain keep_1 keep_2 jpegtran)
declare -A label=(
  [floor]="the floor: decode + encode at quality 90, one process"
  [plain]="stampel burn --jobs 1 (ordinary burn, quality 90)"
  [keep_1]="**stampel burn --preserve-jpeg --jobs 1**"
  [keep_2]="**stampel burn --preserve-jpeg --jobs 2**"
  [jpegtran]="jpegtran -optimize -copy none, one per file (coefficients only, no mark)"
)

# Runs a form once over the photos of one folder into OUT: prints wall
# milliseconds and processor milliseconds (user + system).
run_form() {
  local form=$1 in=$2 out=$3
  rm -rf "$out"; mkdir -p "$out"
  local -a photos=("$in"/*.jpg)
  local start end
  start=$(date +%s%N)
  case $form in
    floor) "$gnutime" -o "$work/cpu" -f "%U %S" "$floor" "$out" "${photos[@]}" ;;
    plain) "$gnutime" -o "$work/cpu" -f "%U %S" "$stampel" burn -q --jobs 1 --mark "$work/Bench.bmk" --dest "$out" "${photos[@]}" ;;
    keep_1) "$gnutime" -o "$work/cpu" -f "%U %S" "$stampel" burn -q --jobs 1 --preserve-jpeg --mark "$work/Bench.bmk" --dest "$out" "${photos[@]}" ;;
    keep_2) "$gnutime" -o "$work/cpu" -f "%U %S" "$stampel" burn -q --jobs 2 --preserve-jpeg --mark "$work/Bench.bmk" --dest "$out" "${photos[@]}" ;;
    jpegtran)
      "$gnutime" -o "$work/cpu" -f "%U %S" bash -c 'out=$1; shift; for p; do jpegtran -optimize -copy none -outfile "$out/${p##*/}" "$p"; done' _ "$out" "${photos[@]}" ;;
  esac
  end=$(date +%s%N)
  local written
  written=$(find "$out" -type f | wc -l)
  [[ $written -eq ${#photos[@]} ]] || { echo "$form wrote $written of ${#photos[@]} files" >&2; exit 1; }
  echo "$(( (end - start) / 1000000 )) $(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work/cpu")"
}

measure() {
  local title=$1 in=$2
  local n
  n=$(ls "$in"/*.jpg | wc -l)
  declare -A wall cpu
  for ((r = 0; r < rounds; ++r)); do
    for form in "${forms[@]}"; do
      read -r ms cms < <(run_form "$form" "$in" "$work/out-$form")
      if [[ -z ${wall[$form]:-} || $ms -lt ${wall[$form]} ]]; then wall[$form]=$ms; fi
      if [[ -z ${cpu[$form]:-} || $cms -lt ${cpu[$form]} ]]; then cpu[$form]=$cms; fi
    done
  done
  local source_bytes
  source_bytes=$(cat "$in"/*.jpg | wc -c)
  echo
  echo "#### $title"
  echo
  echo "| form | ms per photo, wall | × the floor | ms per photo, processor | × the floor | written bytes / source bytes (all; largest file) |"
  echo "|---|---|---|---|---|---|"
  for form in "${forms[@]}"; do
    local sizes
    sizes=$(for p in "$in"/*.jpg; do
              base=${p##*/}; base=${base%.jpg}
              o=$(ls "$work/out-$form/$base".* 2>/dev/null | head -1)
              echo "$(stat -c %s "$p") $(stat -c %s "$o")"
            done | awk '{ s += $1; w += $2; r = $2 / $1; if (r > m) m = r } END { printf "%.3f; %.3f", w / s, m }')
    awk -v l="${label[$form]}" -v w="${wall[$form]}" -v c="${cpu[$form]}" -v fw="${wall[floor]}" -v fc="${cpu[floor]}" \
        -v n="$n" -v s="$sizes" \
        'BEGIN { printf "| %s | %.1f | %.2f | %.1f | %.2f | %s |\n", l, w / n, w / fw, c / n, c / fc, s }'
  done
  awk -v k="${wall[keep_1]}" -v f="${wall[floor]}" -v kc="${cpu[keep_1]}" -v fc="${cpu[floor]}" \
      'function mark(ok) { return ok ? "met" : "NOT met" }
       BEGIN { printf "\nTarget: one job at most 0.6 × the floor: %.2f × wall (%s), %.2f × processor (%s).\n",
               k / f, mark(k <= 0.6 * f), kc / fc, mark(kc <= 0.6 * fc) }'
}

measure "48 photos of 1.3–5 MP, Huffman tables optimized for each (nature/ of mate-backgrounds, four copies each)" "$work/optimized"
measure "The same 48 photos with the standard Huffman tables, as cameras write them" "$work/standard"
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
