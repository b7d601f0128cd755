#!/usr/bin/env bash
# A Thumbnail Album of 500 JPEGs of 1600 x 1200, whole process against whole process: our driver
# (every picture measured through the image pack and copied to its "_Thumb" name, the page
# written into place) against `identify -format "%w %h"` of the same files followed by `cp` of
# each to its copy, pinned to one core; the contenders take turns and the median counts.
# The copies are removed before every run, so that both sides copy every file.
# Ratio = peer / ours (above 1: ours is faster); the goal is no slower.
#
#   bench/web_album_vs_identify_cp.sh [build dir with BRM_BENCH=ON, default build/bench]
# Environment: BRM_BENCH_CORE (default 3), BRM_BENCH_RUNS (default 5), BRM_BENCH_COUNT (500).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
ours=$build/bin/brm_bench_web_album_process
[ -x "$ours" ] || { echo "build brm_bench_web_album_process first (see bench/README.md)" >&2; exit 1; }
for tool in identify cp taskset python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
"$ours" make "$work" "${BRM_BENCH_COUNT:-500}"

python3 - "$ours" "$work" "${BRM_BENCH_CORE:-3}" "${BRM_BENCH_RUNS:-5}" <<'PY'
import glob, os, statistics, subprocess, sys, time
ours, work, core, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
photos = sorted(p for p in glob.glob(f"{work}/photo*.jpg") if "_Thumb" not in p)
pin = ["taskset", "-c", core]
script = f"{work}/peer.sh"
with open(script, "w") as s:
    s.write("set -e\nidentify -format '%w %h\\n' " + " ".join(photos) + " > /dev/null\n")
    for p in photos:
        s.write(f"cp {p} {p[:-4]}_Thumb.JPG\n")
ours_cmd = [ours, "album", f"{work}/album.html"] + photos
peer_cmd = ["bash", script]
def clean():
    for t in glob.glob(f"{work}/*_Thumb.JPG"):
        os.remove(t)
times = [[], []]
for _ in range(runs):
    for i, cmd in enumerate((ours_cmd, peer_cmd)):
        clean()
        t = time.perf_counter()
        subprocess.run(pin + cmd, check=True, stdout=subprocess.DEVNULL)
        times[i].append((time.perf_counter() - t) * 1000)
        assert len(glob.glob(f"{work}/*_Thumb.JPG")) == len(photos)
print("load before:", " ".join(open("/proc/loadavg").read().split()[:3]), f"core {core}, median of {runs} interleaved runs")
a, b = statistics.median(times[0]), statistics.median(times[1])
print(f"{'job':40} {'ours ms':>8} {'identify+cp ms':>14} {'ratio':>6}")
print(f"{f'album of {len(photos)} JPEGs of 1600 x 1200':40} {a:8.1f} {b:14.1f} {b / a:6.2f}")
print("load after:", " ".join(open("/proc/loadavg").read().split()[:3]))
PY
