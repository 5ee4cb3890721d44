#!/usr/bin/env bash
# Burns public test corpora that nobody here wrote and reports, per set, how
# many files burnt, were refused with a clear error, crashed or hung, the
# slowest file and the largest memory; for camera JPEGs also whether
# `exiftool -a -G1` of source and output differ only in what a burn must
# change (orientation, thumbnail and previews, the pixel size, the file, the
# coding: JFIF and Adobe headers).
#   bench/corpus.sh [CORPORA]      default /work/corpus
# CORPORA holds one folder per set, gathered by hand from where they are
# published (nothing of them is committed):
#   libpng/      libpng's contrib/pngsuite and contrib/testpngs (crashers too)
#   ljt/         libjpeg-turbo's testimages
#   bmpsuite/    the BMP Suite: build bmpsuite.c and run it (g/, q/, b/)
#   camera/      a collection of camera JPEGs with EXIF and maker notes
#                (ianare/exif-samples' jpg/)
# Needs /usr/bin/time and exiftool (script/bootstrap --bench).
set -uo pipefail
cd "$(dirname "$0")/.."
corpora=${1:-/work/corpus}
build_dir=${STAMPELIER_BUILD_DIR:-build}
cmake --build "$build_dir" --target stampel >/dev/null || exit 1
mark=$PWD/tests/data/stampel/small.bmk
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy: a build while this runs must not swap the program under it.
cp -r "$build_dir/bin" "$work/bin"
stampel=$work/bin/stampel

# One line per file: set, format, exit status, seconds, peak KB, path.
burn_set() {
  local set=$1 format=$2; shift 2
  local f n=0
  for f in "$@"; do
    n=$((n + 1))
    local dest=$work/$set-$format/$n
    mkdir -p "$dest"
    /usr/bin/time -f "%e %M" -o "$work/time" timeout 60 "$stampel" burn --mark "$mark" --dest "$dest" \
      --format "$format" -j 1 "$f" >"$work/out" 2>&1
    local status=$?
    read -r seconds kb <"$work/time" 2>/dev/null || { seconds=0; kb=0; }
    [[ $seconds =~ ^[0-9.]+$ ]] || { seconds=0; kb=0; }
    echo "$set $format $status $seconds $kb $f" >>"$work/results"
    if [[ $set == camera && $format == keep && $status == 0 ]]; then
      compare_exif "$f" "$dest"/* >>"$work/exif"
    fi
  done
}

# "same" when only the tags a burn changes differ, else the differing tags.
compare_exif() {
  local source=$1 output=$2
  local allowed='Orientation|Thumbnail|Preview|ImageWidth|ImageHeight|ImageSize|ExifImageWidth|ExifImageHeight|PixelXDimension|PixelYDimension|File|Directory|ExifTool|Megapixels|Encoding|BitsPerSample|ColorComponents|YCbCr|Rotation|Warning|MPF|MPImage|NumberOfImages|Comment|JFIF|XResolution|YResolution|ResolutionUnit'
  diff <(exiftool -a -G1 -s -n "$source" | grep -vE "^\[[^]]*\] +($allowed)" | grep -vE "^\[(System|File|Composite|ExifTool|IFD1|Adobe|MPF0|MPImage[0-9]*)\]" | sort) \
       <(exiftool -a -G1 -s -n "$output" | grep -vE "^\[[^]]*\] +($allowed)" | grep -vE "^\[(System|File|Composite|ExifTool|IFD1|Adobe|MPF0|MPImage[0-9]*)\]" | sort) \
       >"$work/diff"
  if [[ -s $work/diff ]]; then
    echo "differs $(basename "$source"): $(grep -E '^[<>]' "$work/diff" | head -4 | tr '\n' ' ' | cut -c1-200)"
  else
    echo "same $(basename "$source")"
  fi
}

mapfile -t png < <(find "$corpora/libpng" -name '*.png' 2>/dev/null | sort)
mapfile -t ljt < <(find "$corpora/ljt" -type f \( -name '*.jpg' -o -name '*.png' -o -name '*.bmp' \) 2>/dev/null | sort)
mapfile -t bmp < <(find "$corpora/bmpsuite"/{g,q,b} -name '*.bmp' 2>/dev/null | sort)
mapfile -t camera < <(find "$corpora/camera" -iname '*.jpg' 2>/dev/null | sort)

burn_set png keep "${png[@]}"
burn_set png png "${png[@]}"
burn_set ljt keep "${ljt[@]}"
burn_set ljt png "${ljt[@]}"
burn_set bmp keep "${bmp[@]}"
burn_set bmp png "${bmp[@]}"
burn_set camera keep "${camera[@]}"
burn_set camera png "${camera[@]}"

echo "| set | format | files | burnt | refused | crashed or hung | slowest s | peak MB |"
echo "|---|---|---:|---:|---:|---:|---:|---:|"
awk '{ k = $1 " | " $2; n[k]++; if ($3 == 0) ok[k]++; else if ($3 == 1 || $3 == 2) bad[k]++; else crash[k]++;
       if ($4 > slow[k]) slow[k] = $4; if ($5 > peak[k]) peak[k] = $5 }
     END { for (k in n) printf "| %s | %d | %d | %d | %d | %.2f | %.0f |\n", k, n[k], ok[k], bad[k], crash[k], slow[k], peak[k] / 1024 }' \
  "$work/results" | sort
echo
awk '$3 > 2 { print "crashed or hung (" $3 "): " $6 }' "$work/results"
if [[ -s $work/exif ]]; then
  echo "camera JPEGs whose exiftool lists match but for orientation, thumbnail and size: $(grep -c '^same' "$work/exif") of $(wc -l <"$work/exif")"
  grep '^differs' "$work/exif"
fi
