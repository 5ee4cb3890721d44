#!/usr/bin/env bash
# Times `stampel burn` against the floor (decode plus re-encode, nothing else)
# and against ImageMagick and libvips burning a comparable text mark, on the
# same photos in the same run, and prints a Markdown table: milliseconds per
# photo (best of N rounds), the ratio to the floor, peak memory, and what
# each tool wrote.
#
#   bench/burn.sh [--rounds N] [--wait-quiet] [--ours]
#
# --ours times only our own forms against the floors (a few minutes): one
# and two jobs, a process per photo, and --preserve-jpeg.
#
# --wait-quiet waits (up to 30 minutes) until the load average of the last
# minute is below 0.5 before measuring: another build on the machine doubles
# the figures. The load before and after is printed either way.
#
# Corpus (Debian package mate-backgrounds, installed when missing, never
# committed): the twelve photos of nature/, four copies each (48 photos of
# 1.3 to 5 megapixels), and abstract/Elephants_5640x3172.jpg, eight copies
# (18 megapixels, progressive). Every tool writes JPEG at quality 90 with
# 4:2:0 chroma; the table says which Huffman tables each wrote.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/common.sh
rounds=3
ours=0
args=()
for arg in "$@"; do
  if [[ $arg == --ours ]]; then ours=1; else args+=("$arg"); fi
done
bench_options "bench/burn.sh [--rounds N] [--wait-quiet] [--ours]" "${args[@]}"
bench_build stampel bench_floor
stampel=$build_dir/bin/stampel
floor=$build_dir/bench/bench_floor

# ImageMagick's own programs: a `convert` earlier on the PATH may be another
# program of that name.
convert=/usr/bin/convert-im6.q16
mogrify=/usr/bin/mogrify-im6.q16
for tool in "$convert" "$mogrify"; do
  "$tool" -version | grep -q ImageMagick || { echo "$tool is not ImageMagick" >&2; exit 1; }
done
gnutime=/usr/bin/time

work=$PWD/bench/work
rm -rf "$work"
mkdir -p "$work"/big "$work"/out
backgrounds=/usr/share/backgrounds/mate
bench_workload "$work/many"
for i in 1 2 3 4 5 6 7 8; do
  cp "$backgrounds/abstract/Elephants_5640x3172.jpg" "$work/big/Elephants_$i.jpg"
done

# The mark: the sample credit line (white Liberation Sans with a shadow,
# bottom right, 12 pixels from the edges) at 30 % see-through. The peers draw
# the same text in white at 70 % opacity (bench/burnform.sh).
sed 's/^watermerk=.*/watermerk=30/' "$build_dir/bin/markfile/Credit line.bmk" >"$work/Bench.bmk"
export STAMPEL=$stampel FLOOR=$floor CONVERT=$convert MOGRIFY=$mogrify WORK=$work
export TEXT="Photo: Anna de Vries" FONT=/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
"$convert" -background none -fill 'rgba(250,250,250,0.7)' -font "$FONT" -pointsize 28 label:"$TEXT" "$work/overlay.png"
overlay_w=$(vipsheader -f width "$work/overlay.png")
overlay_h=$(vipsheader -f height "$work/overlay.png")
# libvips places the overlay by coordinates: one command line per photo.
: >"$work/sizes"
for set in many big; do
  for photo in "$work/$set"/*.jpg; do
    w=$(vipsheader -f width "$photo")
    h=$(vipsheader -f height "$photo")
    echo "$photo $w $h" >>"$work/sizes"
    echo "composite2 $photo $work/overlay.png @OUT@/${photo##*/}[Q=90,subsample_mode=on] over --x $((w - overlay_w - 14)) --y $((h - overlay_h - 14))"
  done >"$work/vips-$set.args"
done

forms=(floor floor_x2 floor_each stampel_1 stampel_2 stampel_each stampel_keep mogrify_1 mogrify_threads mogrify_x2 convert_1 convert_x2 vips_1 vips_threads vips_x2)
declare -A label=(
  [floor]="the floor: decode + encode, one process"
  [floor_x2]="the floor, two processes at once"
  [stampel_1]="**stampel burn --jobs 1**"
  [stampel_2]="**stampel burn --jobs 2**"
  [floor_each]="the floor, one process per photo"
  [stampel_each]="**stampel burn, one process per photo**"
  [stampel_keep]="**stampel burn --preserve-jpeg --jobs 1**"
  [mogrify_1]="ImageMagick mogrify, all files, 1 thread"
  [mogrify_threads]="ImageMagick mogrify, all files, its threads"
  [mogrify_x2]="ImageMagick mogrify, two processes at once"
  [convert_1]="ImageMagick convert, one per file"
  [convert_x2]="ImageMagick convert, one per file, two at once"
  [vips_1]="libvips composite2, one per file, 1 thread"
  [vips_threads]="libvips composite2, one per file, its threads"
  [vips_x2]="libvips composite2, one per file, two at once"
)
((ours)) && forms=(floor floor_x2 floor_each stampel_1 stampel_2 stampel_each stampel_keep)
declare -A cores=(
  [floor]=1 [floor_x2]=2 [floor_each]=1 [stampel_1]=1 [stampel_2]=2 [stampel_each]=1 [stampel_keep]=1 [mogrify_1]=1 [mogrify_threads]=2 [mogrify_x2]=2
  [convert_1]=1 [convert_x2]=2 [vips_1]=1 [vips_threads]=2 [vips_x2]=2
)

# Runs a form once: wall milliseconds, the largest resident set of any one
# process in kilobytes (GNU time reports the largest waited-for descendant),
# and the processor milliseconds (user + system) of all its processes. The
# processor time is what other work on the machine disturbs least: on a busy
# machine it still compares the forms when the wall times no longer do.
run_form() {
  local form=$1 out=$2; shift 2
  rm -rf "$out"; mkdir -p "$out"
  local start end written
  start=$(date +%s%N)
  "$gnutime" -o "$work/mem" -f '%M %U %S' bench/burnform.sh "$form" "$out" "$@"
  end=$(date +%s%N)
  written=$(find "$out" -type f | wc -l)
  [[ $written -eq $# ]] || { echo "$form wrote $written of $# files" >&2; exit 1; }
  echo "$(( (end - start) / 1000000 )) $(tail -1 "$work/mem" | awk '{ printf "%d %d", $1, ($2 + $3) * 1000 }')"
}

# What a written JPEG is: baseline or progressive, chroma sampling, and
# whether its Huffman tables are the standard ones (those of libjpeg's
# defaults) or optimized for the picture.
describe_jpeg() {
  python3 - "$1" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
i, sof, tables = 2, None, []
while i + 4 <= len(data):
    if data[i] != 0xFF:
        break
    marker = data[i + 1]
    length = int.from_bytes(data[i + 2:i + 4], "big")
    segment = data[i + 4:i + 2 + length]
    if marker in (0xC0, 0xC1, 0xC2):
        sof = (marker, segment)
    elif marker == 0xC4:
        tables.append(segment)
    elif marker == 0xDA:
        break
    i += 2 + length
# The standard tables of the JPEG standard (ITU T.81, Annex K.3): their counts.
standard = {bytes([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]),
            bytes([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0]),
            bytes([0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]),
            bytes([0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77])}
counts, j = [], 0
for t in tables:
    j = 0
    while j < len(t):
        c = t[j + 1:j + 17]
        counts.append(bytes(c))
        j += 17 + sum(c)
kind = "progressive" if sof and sof[0] == 0xC2 else "baseline"
h, v = sof[1][7] >> 4, sof[1][7] & 15
sampling = {(2, 2): "4:2:0", (2, 1): "4:2:2", (1, 1): "4:4:4"}.get((h, v), f"{h}x{v}")
huffman = "standard" if counts and all(c in standard for c in counts) else "optimized"
print(f"{kind}, {sampling}, {huffman} Huffman tables")
EOF
}

bench_wait_quiet

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; libjpeg-turbo $(dpkg-query -W -f='${Version}' libjpeg62-turbo);" \
     "ImageMagick $(dpkg-query -W -f='${Version}' imagemagick-6.q16); libvips $(dpkg-query -W -f='${Version}' libvips-tools)"

measure() {
  local title=$1 folder=$2 largest=$3
  local files=("$folder"/*.jpg)
  cat "${files[@]}" >/dev/null # into the page cache for every form alike
  declare -A best mem cpu
  for ((r = 0; r < rounds; ++r)); do
    for form in "${forms[@]}"; do
      local ms kb cms
      read -r ms kb cms < <(run_form "$form" "$work/out/$form" "${files[@]}")
      if [[ -z ${best[$form]:-} || $ms -lt ${best[$form]} ]]; then best[$form]=$ms; fi
      if [[ -z ${cpu[$form]:-} || $cms -lt ${cpu[$form]} ]]; then cpu[$form]=$cms; fi
      if [[ -z ${mem[$form]:-} || $kb -gt ${mem[$form]} ]]; then mem[$form]=$kb; fi
    done
  done
  local n=${#files[@]} floor_ms=${best[floor]} floor_cpu=${cpu[floor]}
  echo
  echo "### $title"
  echo
  echo "Largest decoded picture: $((largest / 1000000)) MB (24 bits a pixel)."
  echo
  echo "| form | cores | ms per photo | × the floor | processor ms per photo (× the floor's) | peak memory of one process | written as | outputs' hash |"
  echo "|---|---|---|---|---|---|---|---|"
  for form in "${forms[@]}"; do
    local sample
    sample=$(find "$work/out/$form" -type f | head -1)
    # Our outputs, hashed together in name order: a change that must leave
    # every byte as it was is checked against the hash of the build before.
    local hash=—
    [[ $form == stampel_* ]] && hash=$(cd "$work/out/$form" && find . -type f -print0 | sort -z | xargs -0 sha256sum | sha256sum | cut -c1-12)
    awk -v l="${label[$form]}" -v c="${cores[$form]}" -v ms="${best[$form]}" -v f="$floor_ms" -v n="$n" \
        -v cms="${cpu[$form]}" -v fc="$floor_cpu" \
        -v kb="${mem[$form]}" -v big="$largest" -v d="$(describe_jpeg "$sample")" -v hash="$hash" \
        'BEGIN { printf "| %s | %d | %.1f | %.2f | %.1f (%.2f) | %.0f MB (%.1f ×) | %s | %s |\n", l, c, ms / n, ms / f, cms / n, cms / fc, kb / 1024, kb * 1024 / big, d, hash }'
  done
  # The targets, checked.
  awk -v f="$floor_ms" -v f2="${best[floor_x2]}" -v fe="${best[floor_each]}" -v fec="${cpu[floor_each]}" \
      -v s1="${best[stampel_1]}" -v s2="${best[stampel_2]}" -v se="${best[stampel_each]}" -v sec="${cpu[stampel_each]}" \
      -v k="${best[stampel_keep]}" -v kc="${cpu[stampel_keep]}" -v m1="${mem[stampel_1]}" -v big="$largest" -v n="$n" \
      -v fc="$floor_cpu" -v c1="${cpu[stampel_1]}" -v c2="${cpu[stampel_2]}" -v fc2="${cpu[floor_x2]}" \
      'function mark(ok) { return ok ? "met" : "MISSED" }
       BEGIN {
         printf "\nTargets: one job %.2f × the floor (at most 1.10: %s; in processor time %.2f ×); two jobs %.2f × the throughput of one (at least 1.8: %s);\n", s1 / f, mark(s1 <= 1.10 * f), c1 / fc, s1 / s2, mark(s1 / s2 >= 1.8)
         printf "two jobs %.2f × two floor processes at once (at most 1.05: %s; in processor time %.2f ×);\n", s2 / f2, mark(s2 <= 1.05 * f2), c2 / fc2
         printf "a process per photo: %.1f ms a photo, %.2f × the floor so run (at most 2: %s; in processor time %.1f ms, %.2f ×);\n", se / n, se / fe, mark(se <= 2 * fe), sec / n, sec / fec
         printf "--preserve-jpeg %.2f × the floor (at most 0.40: %s; in processor time %.2f ×);\n", k / f, mark(k <= 0.40 * f), kc / fc
         printf "peak memory with one job %.2f × the largest decoded picture (at most 2.5: %s).\n", m1 * 1024 / big, mark(m1 * 1024 <= 2.5 * big)
       }'
  ((ours)) && return 0
  awk -v s1="${best[stampel_1]}" -v s2="${best[stampel_2]}" \
      -v p1="$(for x in mogrify_1 convert_1 vips_1; do echo "${best[$x]}"; done | sort -n | head -1)" \
      -v p2="$(for x in mogrify_threads mogrify_x2 convert_x2 vips_threads vips_x2; do echo "${best[$x]}"; done | sort -n | head -1)" \
      'function mark(ok) { return ok ? "met" : "MISSED" }
       BEGIN {
         printf "one job %.2f × the fastest peer on one core (%s), two jobs %.2f × the fastest peer on two cores (%s).\n", s1 / p1, mark(s1 < p1), s2 / p2, mark(s2 < p2)
       }'
}

largest_many=$(awk '$1 ~ /\/many\// { p = $2 * $3 * 3; if (p > m) m = p } END { print m }' "$work/sizes")
measure "48 photos of 1.3–5 MP (nature/ of mate-backgrounds, four copies each)" "$work/many" "$largest_many"
measure "8 photos of 18 MP (Elephants_5640x3172.jpg, progressive, eight copies)" "$work/big" $((5640 * 3172 * 3))

echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$work"
