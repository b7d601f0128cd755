#!/usr/bin/env bash
# Batch conversion on every core beside ImageMagick, whole process against whole process: 50
# JPEG photographs of 1600 x 1200 to 256-colour Floyd-Steinberg GIF files. Our side is the
# driver `brm_bench_batch_process <workers>` (the conversion dialog's run: one file a worker),
# ImageMagick's side as many parallel `convert -dither FloydSteinberg -colors 256` processes
# (`xargs -P`, MAGICK_THREAD_LIMIT=1 each), for 1, 2, 4 and 8 workers up to the processors this
# process may use. The sides take turns; the median wall time of the runs counts. Printed per
# row: both times, ImageMagick / ours (above 1: we are faster), our speed-up over our one-worker
# row, both sides' processor time (user and system, so that a row limited by a busy machine shows
# as such: the work stays the same while the wall time does not fall), the colours of the first
# output of each side, and the machine's one-minute load.
#
#   bench/batch_convert_vs_imagemagick.sh [build dir with BRM_BENCH=ON, default build/bench]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
ours=$build/bin/brm_bench_batch_process
if [ ! -x "$ours" ]; then
  echo "build the driver first: cmake -S $root -B $build -G Ninja -DBRM_BENCH=ON -DBRM_TESTS=OFF -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_batch_process" >&2
  exit 1
fi
for tool in convert identify xargs nproc bc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
testdata=${BRM_TESTDATA:-$root/../shared/testdata}
[ -d "$testdata/images" ] || { echo "no outside test files at $testdata" >&2; exit 1; }
runs=${BRM_BENCH_RUNS:-3}
count=${BRM_BENCH_FILES:-50}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/bench/common/imagemagick.sh"
magick_setup "$work"
export OMP_NUM_THREADS=1

# The photographs: the outside test files' flower at 1600 x 1200, each one turned in hue and
# rolled so that no two are alike.
mkdir -p "$work/in"
convert "$testdata/images/tiff/tiff_strip_ycbcr_jpeg_2x2_sampling.tif[0]" -resize '1600x1200!' "$work/base.png"
for ((i = 0; i < count; i++)); do
  convert "$work/base.png" -modulate 100,100,$((60 + i * 80 / count)) -roll +$((i * 31))+$((i * 17)) \
    -quality 90 "$work/in/photo$i.jpg"
done
files=("$work"/in/*.jpg)

# Each side's processor time (user + system, children included) is kept from its last run.
ours_run() {  # workers
  rm -rf "$work/ours" && mkdir "$work/ours"
  /usr/bin/time -f '%U %S' -o "$work/cpu.ours" "$ours" "$1" "$work/ours" "${files[@]}"
}
magick_run() {  # workers
  rm -rf "$work/im" && mkdir "$work/im"
  printf '%s\n' "${files[@]}" >"$work/list"
  /usr/bin/time -f '%U %S' -o "$work/cpu.im" xargs -a "$work/list" -P "$1" -I{} \
    sh -c 'convert "$1" -dither FloydSteinberg -colors 256 "$2/$(basename "$1" .jpg).gif"' _ {} "$work/im"
}
cpu_s() { awk '{ printf "%.1f", $1 + $2 }' "$1"; }

# The processors this process may use (nproc alone would answer OMP_NUM_THREADS).
cores=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
printf 'Batch conversion, %s JPEGs of 1600 x 1200 to 256-colour Floyd-Steinberg GIFs, whole process, runs: %s\n' \
  "$count" "$runs"
printf '%8s | %10s | %12s | %9s | %8s | %15s | %7s %7s | %s\n' workers "ours ms" "ImageMagick" "IM / ours" \
  speed-up "CPU s ours / IM" colours "" load
one=""
for workers in 1 2 4 8; do
  [ "$workers" -gt "$cores" ] && break
  ours_times=() im_times=()
  for ((r = 0; r < runs; r++)); do
    ours_times+=("$(median_ms 1 ours_run "$workers")")
    im_times+=("$(median_ms 1 magick_run "$workers")")
  done
  o=$(printf '%s\n' "${ours_times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  m=$(printf '%s\n' "${im_times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  [ -z "$one" ] && one=$o
  [ "$(ls "$work/ours" | wc -l)" -eq "$count" ] || { echo "our side wrote $(ls "$work/ours" | wc -l) files" >&2; exit 1; }
  [ "$(ls "$work/im" | wc -l)" -eq "$count" ] || { echo "ImageMagick wrote $(ls "$work/im" | wc -l) files" >&2; exit 1; }
  printf '%8s | %10s | %12s | %9.2f | %8.2f | %7s %7s | %7s %7s | %s\n' "$workers" "$o" "$m" \
    "$(echo "$m / $o" | bc -l)" "$(echo "$one / $o" | bc -l)" "$(cpu_s "$work/cpu.ours")" "$(cpu_s "$work/cpu.im")" \
    "$(identify -format %k "$work/ours/photo0.gif")" "$(identify -format %k "$work/im/photo0.gif")" \
    "$(cut -d' ' -f1 /proc/loadavg)"
done
