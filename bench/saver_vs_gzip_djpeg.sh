#!/usr/bin/env bash
# The screen saver getting a picture ready, whole process against whole process, in the same run:
# our driver reads an item of a real saver copy, inflates and decodes it as the saver does and
# writes the decoded picture (a binary PPM for the 4000 x 3000 JPEG item, the 32-bit pixels of
# the 36 MB BMP item); the peers inflate the same deflate stream (gzip-wrapped) with gzip -dc,
# piped into djpeg for the JPEG item. Every program writes to /dev/null, pinned to one core; the
# contenders take turns and the median of the runs counts (the peers run through sh -c, which
# the pipe needs). Ratio = peer / ours (above 1: ours
# is faster); the goal is ours within 1.2 times the peers' time (a ratio of at least 0.83).
#
#   bench/saver_vs_gzip_djpeg.sh [build dir with BRM_BENCH=ON, default build/bench]
# Environment: BRM_BENCH_CORE (default 3), BRM_BENCH_RUNS (default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
ours=$build/bin/brm_bench_saver_process
if [ ! -x "$ours" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_saver_process" >&2
  exit 1
fi
for tool in gzip djpeg taskset python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
"$ours" make "$work"

python3 - "$ours" "$work" "${BRM_BENCH_CORE:-3}" "${BRM_BENCH_RUNS:-5}" <<'PY'
import statistics, subprocess, sys, time
ours, work, core, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pin = ["taskset", "-c", core]
jobs = [
    ("4000x3000 JPEG item", [ours, "show", f"{work}/saver.scr", "0", "/dev/null"],
     "gzip -dc | djpeg", ["sh", "-c", f"gzip -dc {work}/jpeg.gz | djpeg > /dev/null"]),
    ("36 MB BMP item", [ours, "show", f"{work}/saver.scr", "1", "/dev/null"],
     "gzip -dc", ["sh", "-c", f"gzip -dc {work}/bmp.gz > /dev/null"]),
]
print("load before:", " ".join(open("/proc/loadavg").read().split()[:3]), f"core {core}, median of {runs} interleaved runs")
print(f"{'item':22} {'peer':18} {'ours ms':>8} {'peer ms':>8} {'ratio':>6}")
for item, ours_cmd, peer, peer_cmd in jobs:
    times = [[], []]
    for _ in range(runs):
        for i, cmd in enumerate((ours_cmd, peer_cmd)):
            t = time.perf_counter()
            subprocess.run(pin + cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[i].append((time.perf_counter() - t) * 1000)
    a, b = statistics.median(times[0]), statistics.median(times[1])
    print(f"{item:22} {peer:18} {a:8.1f} {b:8.1f} {b / a:6.2f}")
print("load after:", " ".join(open("/proc/loadavg").read().split()[:3]))
PY
