#!/usr/bin/env bash
# Colour reduction to 256 colours beside ImageMagick's `-colors 256` and pngquant (libimagequant),
# whole process against whole process: each side reads the same RGB PNG photograph and writes
# an 8-bit paletted PNG. Quality is the PSNR of the written file against the photograph (all
# three channels, ImageMagick's `compare`) and the colours the file uses; time is the median
# wall time of the runs, one thread each, every program pinned to one core.
#
# Our side is the benchmark driver (`brm_bench_quantize reduce`), which reduces as every paletted
# save does: the one palette chooser, each pixel to its nearest colour, no dithering. The peers
# run without dithering too (`+dither`, `--nofs`), so that all three do the same job; their
# dithered defaults follow in a second table for reference (dithering trades PSNR for texture).
#
# The photographs come from the outside test files (../shared/testdata beside the project) and
# ImageMagick's built-in rose; "flower 4000x3000" is the flower scaled up to the size the other
# comparisons use.
#
#   bench/quantize_vs_imagemagick_pngquant.sh [build dir with BRM_BENCH=ON, default build/bench]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
ours=$build/bench/brm_bench_quantize
if [ ! -x "$ours" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_quantize" >&2
  exit 1
fi
for tool in convert compare identify pngquant taskset; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
testdata=${BRM_TESTDATA:-$root/../shared/testdata}
[ -d "$testdata/images" ] || { echo "no outside test files at $testdata" >&2; exit 1; }
runs=${BRM_BENCH_RUNS:-5}
core=${BRM_BENCH_CORE:-0}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/bench/common/imagemagick.sh"
magick_setup "$work"
export OMP_NUM_THREADS=1

# The photographs as 8-bit RGB PNG files.
make_photo() {  # name, source (a file of the test data or an ImageMagick picture), extra options
  local name=$1 source=$2
  shift 2
  convert "$source" "$@" -alpha off -depth 8 -type TrueColor "PNG24:$work/$name.png" 2>/dev/null
}
make_photo hopper "$testdata/images/tiff/hopper_lzw.tif[0]"
make_photo desert "$testdata/images/tiff/tiff_adobe_deflate.tif[0]"
make_photo flower "$testdata/images/tiff/tiff_strip_ycbcr_jpeg_2x2_sampling.tif[0]"
make_photo flower-small "$testdata/images/tiff/tiff_strip_ycbcr_jpeg_1x1_sampling.tif[0]"
make_photo tv "$testdata/images/other/tv16.sgi[0]"
make_photo rose rose:
make_photo flower-4000x3000 "$work/flower.png" -resize '4000x3000!'
photos=(hopper desert flower flower-small tv rose flower-4000x3000)

psnr() { compare -metric PSNR "$1" "$2" null: 2>&1 | awk '{ printf "%.2f", $1 }'; }
colours() { identify -format '%k' "$1"; }

run_side() {  # photo, side, output; the command runs from the remaining arguments
  local photo=$1 side=$2 out=$3
  shift 3
  local ms
  ms=$(median_ms "$runs" taskset -c "$core" "$@")
  printf '%s %s %s %s\n' "$(psnr "$work/$photo.png" "$out")" "$(colours "$out")" "$ms" "$side"
}

table() {  # title, then for each side: its name and a function giving its command for (in, out)
  local title=$1
  shift
  printf '\n%s (runs: %s, core %s, load: %s)\n' "$title" "$runs" "$core" "$(uptime | sed 's/.*load average: //')"
  printf '%-18s %10s %7s' "photo" "size" "colours"
  local i
  for ((i = 1; i <= $#; i += 2)); do printf ' | %-24s' "${!i}: dB / colours / ms"; done
  printf '\n'
  for photo in "${photos[@]}"; do
    local in="$work/$photo.png"
    printf '%-18s %10s %7s' "$photo" "$(identify -format '%wx%h' "$in")" "$(colours "$in")"
    for ((i = 1; i <= $#; i += 2)); do
      local name=${!i} j=$((i + 1))
      local maker=${!j}
      local out="$work/$photo.$name.png"
      read -r db used ms _ < <(run_side "$photo" "$name" "$out" $($maker "$in" "$out"))
      printf ' | %8s %6s %8s' "$db" "$used" "$ms"
    done
    printf '\n'
  done
}

ours_cmd() { echo "$ours reduce $1 $2 256"; }
magick_plain() { echo "convert $1 +dither -colors 256 PNG8:$2"; }
pngquant_plain() { echo "pngquant --nofs --force --output $2 256 $1"; }
magick_dithered() { echo "convert $1 -colors 256 PNG8:$2"; }
pngquant_dithered() { echo "pngquant --force --output $2 256 $1"; }

table "256 colours, no dithering, whole process, one thread" \
  ours ours_cmd ImageMagick magick_plain pngquant pngquant_plain
table "For reference: the peers' dithered defaults" \
  ImageMagick magick_dithered pngquant pngquant_dithered
