#!/usr/bin/env bash
# Resampling speed beside ImageMagick's, on one core and the same picture in the same run:
# a 4000 x 3000 picture to 1000 x 750 and to 8000 x 6000, with Lanczos3 and with Box.
#
#   bench/resample_vs_imagemagick.sh [build dir with BRM_BENCH=ON, default build/bench]
#
# ImageMagick runs with one thread and with memory limits high enough to keep the 8000 x 6000
# picture in memory (the distribution's policy would page it to disk). It reads the picture from
# its own memory-mapped cache format and writes to null:, and the time of the same command
# without -resize is taken off, so that both sides count the resampling alone. Each figure is
# the median of several runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
bench=$build/bench/brm_bench_resample
if [ ! -x "$bench" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_resample" >&2
  exit 1
fi
convert=$(command -v convert)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
picture=$work/picture.ppm

source "$root/bench/common/imagemagick.sh"
magick_setup "$work"

# A photograph-like picture: smooth colour gradients with noise on top.
MAGICK_THREAD_LIMIT=1 "$convert" -size 3000x4000 gradient:'#204080-#f0c020' -rotate 90 \
  \( -size 4000x3000 gradient:'#000000-#808080' \) -compose screen -composite \
  -seed 1 -attenuate 0.4 +noise Gaussian -depth 8 "$picture"

export MAGICK_THREAD_LIMIT=1
"$convert" "$picture" "$work/picture.mpc"
io=$(median_ms 5 "$convert" "$work/picture.mpc" null:)

declare -A ours
while read -r name time unit _; do
  ours[$name]=$time
done < <(BRM_BENCH_PICTURE=$picture "$bench" --benchmark_min_time=1 --benchmark_format=console 2>/dev/null |
         awk '/^BM_/ { sub(/\/min_time.*/, "", $1); print $1, $2, $3 }')

printf '%-34s %14s %20s %8s\n' "4000x3000 picture, one core" "Brightmere ms" "ImageMagick ms" "ratio"
for filter in Lanczos3 Box; do
  case $filter in Lanczos3) imfilter=Lanczos ;; Box) imfilter=Box ;; esac
  for target in Down:1000x750 Up:8000x6000; do
    label=${target%%:*}
    size=${target#*:}
    runs=5
    [ "$label" = Up ] && runs=3
    total=$(median_ms "$runs" "$convert" "$work/picture.mpc" -filter "$imfilter" -resize "$size!" null:)
    magick=$((total - io))
    mine=${ours[BM_${filter}_${label}]}
    printf '%-34s %14s %20s %8s\n' "$filter to $size" "$mine" "$magick (run $total)" \
      "$(awk -v a="$magick" -v b="$mine" 'BEGIN { printf "%.1fx", a / b }')"
  done
done
