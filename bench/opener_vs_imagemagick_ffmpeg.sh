#!/usr/bin/env bash
# Opening animations beside ImageMagick and ffmpeg, whole process against whole process, on the
# same files in the same run: a 100-frame 640 x 480 GIF (every frame a full picture) and a
# 100-frame 640 x 480 Motion-JPEG AVI.
#
#   bench/opener_vs_imagemagick_ffmpeg.sh [build dir with BRM_BENCH=ON, default build/bench]
#
# Our side is `brm_bench_opener open <file>`: a program of the editor's libraries that starts,
# opens the file into a new document window with one 32-bit image layer per frame (as the Open
# command does, progress window off) and ends. ImageMagick (one thread) decodes and composes every
# GIF frame (-coalesce) to null:; ffmpeg (one thread) decodes every AVI frame to 32-bit BGRA for
# its null output. Start-up, reading and everything else count on both sides; nothing is taken
# off either. The commands take turns and each figure is the median of the runs, with the peak
# memory of each process.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
bench=$build/bin/brm_bench_opener
if [ ! -x "$bench" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_opener" >&2
  exit 1
fi
for tool in convert ffmpeg python3; do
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

BRM_WORKERS=1 python3 - "$bench" "$work" <<'PY'
import os, statistics, subprocess, sys, time

bench, work = sys.argv[1], sys.argv[2]
runs = int(os.environ.get("BRM_BENCH_RUNS", "5"))


def race(cmds):
    times, peaks = [[] for _ in cmds], [[] for _ in cmds]
    for _ in range(runs):
        for i, cmd in enumerate(cmds):
            t = time.perf_counter()
            p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(p.pid, 0)
            if status != 0:
                raise SystemExit("failed: " + " ".join(cmd))
            times[i].append((time.perf_counter() - t) * 1000)
            peaks[i].append(usage.ru_maxrss / 1024)
    return [(statistics.median(t), statistics.median(p)) for t, p in zip(times, peaks)]


print(f"load: {' '.join(open('/proc/loadavg').read().split()[:3])}; median of {runs} runs, one thread each")
gif = race([[bench, "open", f"{work}/frames.gif"], ["convert", f"{work}/frames.gif", "-coalesce", "null:"]])
avi = race([[bench, "open", f"{work}/clip.avi"],
            ["ffmpeg", "-v", "error", "-threads", "1", "-i", f"{work}/clip.avi", "-pix_fmt", "bgra", "-f", "null", "-"]])
for what, peer, ((ours, om), (theirs, tm)) in (("100 GIF frames", "ImageMagick", gif), ("100 MJPEG frames", "ffmpeg", avi)):
    print(f"{what:18} ours {ours:7.0f} ms {om:5.0f} MiB   {peer:11} {theirs:7.0f} ms {tm:5.0f} MiB   "
          f"ratio {theirs / ours:.2f}")
PY
