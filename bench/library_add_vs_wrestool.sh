#!/usr/bin/env bash
# The clip-art library window adding a program file of 300 icon groups to an empty library and
# saving it, whole process against whole process, in the same run: our driver reads the program's
# icon groups through the resource reader and writes the library; icoutils' `wrestool -x -t14`
# reads the same program and writes its 300 icon groups as icon files. The program is made with
# mingw-w64 `windres` and `ld` from 300 two-image icons. Both pinned to one core, taking turns;
# the median of the runs counts. Ratio = peer / ours (above 1: ours is faster); the goal is no
# slower (a ratio of at least 1).
#
#   bench/library_add_vs_wrestool.sh [build dir with BRM_BENCH=ON, default build/bench]
# Environment: BRM_BENCH_CORE (default 3), BRM_BENCH_RUNS (default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
ours=$build/bin/brm_bench_library_add_process
if [ ! -x "$ours" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_library_add_process" >&2
  exit 1
fi
for tool in wrestool taskset python3 x86_64-w64-mingw32-windres x86_64-w64-mingw32-ld; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
# The driver's window reads and writes its settings in a store of its own.
export BRM_REGISTRY_FILE=$work/registry XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config

python3 - "$work" <<'PY'
import struct, sys
work = sys.argv[1]
def image(w, seed):
    # A 32-bit image with its mask.
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * w, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytes(((i * 7 + seed) & 0xFF) for i in range(w * w * 4))
    mask = bytes(((w + 31) // 32) * 4 * w)
    return header + pixels + mask
rc = []
for g in range(300):
    images = [image(32, g), image(16, g + 1)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for w, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", w, w, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    open(f"{work}/i{g}.ico", "wb").write(out + b"".join(images))
    rc.append(f'{g + 1} ICON "i{g}.ico"')
open(f"{work}/program.rc", "w").write("\n".join(rc) + "\n")
PY
(cd "$work" && x86_64-w64-mingw32-windres --preprocessor=cpp program.rc -O coff -o program.o &&
  x86_64-w64-mingw32-ld --dll -o program.dll program.o)
mkdir "$work/out"

python3 - "$ours" "$work" "${BRM_BENCH_CORE:-3}" "${BRM_BENCH_RUNS:-5}" <<'PY'
import os, shutil, statistics, subprocess, sys, time
ours, work, core, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pin = ["taskset", "-c", core]
out = f"{work}/out"
def mine():
    for name in ("library.icl",):
        if os.path.exists(f"{work}/{name}"):
            os.remove(f"{work}/{name}")
    return [ours, "add", f"{work}/program.dll", f"{work}/library.icl"]
def peer():
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    return ["wrestool", "-x", "-t14", "-o", out, f"{work}/program.dll"]
times = [[], []]
for _ in range(runs):
    for i, make in enumerate((mine, peer)):
        cmd = make()
        t = time.perf_counter()
        subprocess.run(pin + cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times[i].append((time.perf_counter() - t) * 1000)
written = len(os.listdir(out))
a, b = statistics.median(times[0]), statistics.median(times[1])
print("load:", " ".join(open("/proc/loadavg").read().split()[:3]), f"core {core}, median of {runs} interleaved runs")
print(f"{'job':40} {'ours ms':>8} {'peer ms':>8} {'ratio':>6}")
print(f"{'300 icon groups, add+save vs wrestool':40} {a:8.1f} {b:8.1f} {b / a:6.2f}   (wrestool wrote {written} files)")
PY
