#!/usr/bin/env bash
# One form of bench/burn.sh over the photos given, writing into OUT:
#   bench/burnform.sh FORM OUT PHOTO...
# The programs and files come from the environment bench/burn.sh sets
# (STAMPEL, FLOOR, CONVERT, MOGRIFY, WORK, FONT, TEXT). Per-file forms start
# the tool itself for each photo (through xargs for two at once), never a
# shell in between, so a tool pays for its own start and nothing more.
set -euo pipefail
form=$1 out=$2
shift 2

# The peers' mark: the credit line in white at 70 % opacity (30 %
# see-through), bottom right, 14 pixels in; JPEG at quality 90, 4:2:0,
# standard Huffman tables (ImageMagick would optimize them by default).
annotate=(-gravity southeast -font "$FONT" -pointsize 28 -fill 'rgba(250,250,250,0.7)' -annotate +14+14 "$TEXT")
jpeg_out=(-quality 90 -sampling-factor 2x2 -define jpeg:optimize-coding=false)
# libvips places the mark by coordinates: one prepared command line per
# photo (bench/burn.sh wrote them), with @OUT@ for the output folder.
vips_lines="$WORK/vips-$(basename "$(dirname "$1")").args"
half=$(($# / 2))

case $form in
  floor) exec "$FLOOR" "$out" "$@" ;;
  floor_x2)
    "$FLOOR" "$out" "${@:1:half}" &
    "$FLOOR" "$out" "${@:half+1}"
    wait ;;
  stampel_1) exec "$STAMPEL" burn -q --jobs 1 --mark "$WORK/Bench.bmk" --dest "$out" "$@" ;;
  stampel_2) exec "$STAMPEL" burn -q --jobs 2 --mark "$WORK/Bench.bmk" --dest "$out" "$@" ;;
  stampel_keep) exec "$STAMPEL" burn -q --jobs 1 --preserve-jpeg --mark "$WORK/Bench.bmk" --dest "$out" "$@" ;;
  # One process per photo, as a script that calls the tool once per photo
  # runs it: what starting the program costs against what a photo costs.
  floor_each) for photo; do "$FLOOR" "$out" "$photo"; done ;;
  stampel_each)
    for photo; do "$STAMPEL" burn -q --jobs 1 --mark "$WORK/Bench.bmk" --dest "$out" "$photo"; done ;;
  mogrify_1) MAGICK_THREAD_LIMIT=1 exec "$MOGRIFY" -path "$out" "${annotate[@]}" "${jpeg_out[@]}" "$@" ;;
  mogrify_threads) exec "$MOGRIFY" -path "$out" "${annotate[@]}" "${jpeg_out[@]}" "$@" ;;
  mogrify_x2)
    export MAGICK_THREAD_LIMIT=1
    "$MOGRIFY" -path "$out" "${annotate[@]}" "${jpeg_out[@]}" "${@:1:half}" &
    "$MOGRIFY" -path "$out" "${annotate[@]}" "${jpeg_out[@]}" "${@:half+1}"
    wait ;;
  convert_1)
    export MAGICK_THREAD_LIMIT=1
    for photo; do "$CONVERT" "$photo" "${annotate[@]}" "${jpeg_out[@]}" "$out/${photo##*/}"; done ;;
  convert_x2)
    export MAGICK_THREAD_LIMIT=1
    cd "$(dirname "$1")"
    for photo; do printf '%s\0' "${photo##*/}"; done |
      xargs -0 -P 2 -I{} "$CONVERT" {} "${annotate[@]}" "${jpeg_out[@]}" "$out/{}" ;;
  vips_1 | vips_threads)
    [[ $form == vips_1 ]] && export VIPS_CONCURRENCY=1
    while read -r -a line; do vips "${line[@]/@OUT@/$out}"; done <"$vips_lines" ;;
  vips_x2)
    export VIPS_CONCURRENCY=1
    sed "s|@OUT@|$out|" "$vips_lines" | xargs -P 2 -L 1 vips ;;
  *) echo "unknown form $form" >&2; exit 2 ;;
esac
