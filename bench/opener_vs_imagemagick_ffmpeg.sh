#!/usr/bin/env bash
# Opening animations beside ImageMagick and ffmpeg, on the same files in the same run: a
# 100-frame 640 x 480 GIF (every frame a full picture) and a 100-frame 640 x 480 Motion-JPEG AVI.
#
#   bench/opener_vs_imagemagick_ffmpeg.sh [build dir with BRM_BENCH=ON, default build/bench]
#
# Our side is the opener in-process (brm_bench_opener: a new document with one 32-bit image layer
# per frame, allocation included). ImageMagick (one thread) decodes and composes every GIF frame
# (-coalesce) to null:; ffmpeg (one thread) decodes every AVI frame to 32-bit BGRA for its null
# output. Their process start and file parsing are taken off by timing the same command on the
# first frame alone, so that each side counts the frames' decoding and composing. Each figure is
# the median of several runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
bench=$build/bin/brm_bench_opener
if [ ! -x "$bench" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_opener" >&2
  exit 1
fi
for tool in convert ffmpeg; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/bench/common/imagemagick.sh"
magick_setup "$work"

# The same moving test picture for both files.
ffmpeg -v error -f lavfi -i testsrc2=size=640x480:rate=15 -frames:v 100 -c:v mjpeg -q:v 3 "$work/clip.avi"
ffmpeg -v error -i "$work/clip.avi" -vf "split[a][b];[a]palettegen=max_colors=256[p];[b][p]paletteuse=dither=none" \
  -gifflags -offsetting -loop 0 "$work/frames.gif"

runs=5
gif_all=$(median_ms $runs convert "$work/frames.gif" -coalesce null:)
gif_one=$(median_ms $runs convert "$work/frames.gif[0]" null:)
avi_all=$(median_ms $runs ffmpeg -v error -threads 1 -i "$work/clip.avi" -pix_fmt bgra -f null -)
avi_one=$(median_ms $runs ffmpeg -v error -threads 1 -i "$work/clip.avi" -frames:v 1 -pix_fmt bgra -f null -)

BRM_BENCH_GIF=$work/frames.gif BRM_BENCH_AVI=$work/clip.avi "$bench" --benchmark_filter='Open' \
  --benchmark_repetitions=$runs --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median/ { gsub(/"/, "", $1); printf "%-28s %8.0f ms\n", $1, $3 }'
echo "ImageMagick, 100 GIF frames:  $((gif_all - gif_one)) ms (whole run $gif_all ms, first frame alone $gif_one ms)"
echo "ffmpeg, 100 MJPEG frames:     $((avi_all - avi_one)) ms (whole run $avi_all ms, first frame alone $avi_one ms)"
