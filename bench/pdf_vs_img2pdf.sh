#!/usr/bin/env bash
# A 30-page PDF of 30 quality-100 JPEGs of 2550 x 3300 (8.5 x 11 inch pages at 300 DPI), whole
# process against whole process: our driver (the page layout's PDF writer, each JPEG embedded
# unchanged) against img2pdf of the same files, both writing a PDF file on the same file system,
# pinned to one core; the contenders take turns and the median of the runs counts.
# Ratio = peer / ours (above 1: ours is faster); the goal is no slower (a ratio of at least 1).
#
#   bench/pdf_vs_img2pdf.sh [build dir with BRM_BENCH=ON, default build/bench]
# Environment: BRM_BENCH_CORE (default 3), BRM_BENCH_RUNS (default 7).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
ours=$build/bin/brm_bench_pdf_process
if [ ! -x "$ours" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_pdf_process" >&2
  exit 1
fi
for tool in img2pdf pdfinfo pdfimages taskset python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
"$ours" make "$work"

python3 - "$ours" "$work" "${BRM_BENCH_CORE:-3}" "${BRM_BENCH_RUNS:-7}" <<'PY'
import glob, statistics, subprocess, sys, time
ours, work, core, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pages = sorted(glob.glob(f"{work}/page*.jpg"))
pin = ["taskset", "-c", core]
ours_cmd = [ours, "pdf", f"{work}/ours.pdf"] + pages
peer_cmd = ["img2pdf", "-o", f"{work}/peer.pdf"] + pages
times = [[], []]
for _ in range(runs):
    for i, cmd in enumerate((ours_cmd, peer_cmd)):
        t = time.perf_counter()
        subprocess.run(pin + cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[i].append((time.perf_counter() - t) * 1000)
# Both files hold the 30 JPEGs unchanged, one a page.
for name in ("ours", "peer"):
    listing = subprocess.run(["pdfimages", "-list", f"{work}/{name}.pdf"], check=True, capture_output=True, text=True).stdout
    jpegs = sum(1 for l in listing.splitlines() if " jpeg " in l and " 2550  3300 " in l)
    assert jpegs == len(pages), f"{name}: {jpegs} JPEG pages"
print("load before:", " ".join(open("/proc/loadavg").read().split()[:3]), f"core {core}, median of {runs} interleaved runs")
a, b = statistics.median(times[0]), statistics.median(times[1])
print(f"{'job':34} {'ours ms':>8} {'img2pdf ms':>10} {'ratio':>6}")
print(f"{'30 JPEG pages of 2550 x 3300':34} {a:8.1f} {b:10.1f} {b / a:6.2f}")
print("load after:", " ".join(open("/proc/loadavg").read().split()[:3]))
PY
