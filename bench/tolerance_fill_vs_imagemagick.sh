#!/usr/bin/env bash
# Tolerance fill beside ImageMagick's flood fill, whole process against whole process, in the
# same run: each side reads the same 4000 x 3000 BMP picture (a maze of corridors whose colours
# vary by up to 6 per channel, black walls), fills the corridors from (0, 0) with red, matching
# within 10 % of (120, 160, 200), and writes a 32-bit BMP file of the same size. Our side is the benchmark program's
# driver mode. Both fill the same region (the script checks that the outputs agree).
#
#   bench/tolerance_fill_vs_imagemagick.sh [build dir with BRM_BENCH=ON, default build/bench]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
ours=$build/bin/brm_bench_tolerance_fill
if [ ! -x "$ours" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_tolerance_fill" >&2
  exit 1
fi
convert=$(command -v convert)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/bench/common/imagemagick.sh"
magick_setup "$work"

"$ours" --make "$work/in.bmp"

mine=$(median_ms 5 "$ours" --fill "$work/in.bmp" "$work/ours.bmp" 0 0 10 78a0c8)
magick=$(median_ms 5 "$convert" "$work/in.bmp" -fuzz 10% -fill red -floodfill +0+0 '#78a0c8' \
  -alpha set "BMP:$work/magick.bmp")

# The same region on both sides: the red pixels of the two outputs must be the same.
diff=$("$convert" "$work/ours.bmp" "$work/magick.bmp" -alpha off -compose difference -composite \
  -threshold 0 -format '%[fx:round(mean*w*h)]' info:)
printf '%-44s %8s %8s %8s\n' "4000x3000 fill, whole process, one thread" "ours ms" "IM ms" "ratio"
printf '%-44s %8s %8s %8s\n' "read BMP, fill 10 %, write BMP" "$mine" "$magick" \
  "$(awk -v a="$magick" -v b="$mine" 'BEGIN { printf "%.1fx", a / b }')"
echo "pixels that differ between the two outputs: $diff"
