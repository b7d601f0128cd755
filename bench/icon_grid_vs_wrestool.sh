#!/usr/bin/env bash
# The icon-library viewer laying a 2,000-icon library into its grid, whole process against whole
# process, in the same run: our driver reads the library, decodes every icon and places it as an
# image of the viewer's grid (offscreen); icoutils' `wrestool -x -t14` reads the same library and
# writes its 2,000 icon groups as icon files. Both pinned to one core, taking turns; the median of
# the runs counts. Ratio = peer / ours (above 1: ours is faster); the goal is no slower (ratio of at
# least 1).
#
#   bench/icon_grid_vs_wrestool.sh [build dir with BRM_BENCH=ON, default build/bench]
# Environment: BRM_BENCH_CORE (default 3), BRM_BENCH_RUNS (default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
ours=$build/bin/brm_bench_icon_grid_process
if [ ! -x "$ours" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_icon_grid_process" >&2
  exit 1
fi
for tool in wrestool taskset python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$ours" make "$work" 2000
mkdir "$work/out"
export QT_QPA_PLATFORM=offscreen

python3 - "$ours" "$work" "${BRM_BENCH_CORE:-3}" "${BRM_BENCH_RUNS:-5}" <<'PY'
import os, shutil, statistics, subprocess, sys, time
ours, work, core, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pin = ["taskset", "-c", core]
out = f"{work}/out"
def peer():
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    return ["wrestool", "-x", "-t14", "-o", out, f"{work}/library.icl"]
times = [[], []]
for _ in range(runs):
    for i, make in enumerate((lambda: [ours, "grid", f"{work}/library.icl"], peer)):
        cmd = make()
        t = time.perf_counter()
        subprocess.run(pin + cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[i].append((time.perf_counter() - t) * 1000)
written = len(os.listdir(out))
a, b = statistics.median(times[0]), statistics.median(times[1])
print("load:", " ".join(open("/proc/loadavg").read().split()[:3]), f"core {core}, median of {runs} interleaved runs")
print(f"{'job':34} {'ours ms':>8} {'peer ms':>8} {'ratio':>6}")
print(f"{'2000-icon library, grid vs wrestool':34} {a:8.1f} {b:8.1f} {b / a:6.2f}   (wrestool wrote {written} files)")
PY
