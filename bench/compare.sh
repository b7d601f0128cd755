#!/usr/bin/env bash
# Every side-by-side comparison, like with like (bench/README.md), printed as one table:
#
#   in-process:    our routines and the peers' libraries (libvips, ImageMagick's MagickCore,
#                  giflib, libjpeg, TurboJPEG, memcpy) in the same program on the same input,
#                  each writing a fresh output allocated in the timed loop (brm_bench_peers,
#                  brm_bench_lzw, brm_bench_jpeg, brm_bench_blend);
#   whole process: our drivers (brm_bench_process, brm_bench_decode_process) against the peer's
#                  command line (vips, convert, gif2rgb, djpeg), same input file, same kind of
#                  output file.
#
# One thread each, every program pinned to one core; contenders take turns and the median of
# the runs counts. The ratio is peer / ours (above 1: ours is faster).
#
#   bench/compare.sh [build dir with BRM_BENCH=ON, default build/bench]
# Environment: BRM_BENCH_CORE (default 3), BRM_BENCH_RUNS (default 5), BRM_BENCH_ONLY (a Python
# regular expression: only the rows whose operation it matches, e.g. 'Lanczos3|Box').
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
core=${BRM_BENCH_CORE:-3}
runs=${BRM_BENCH_RUNS:-5}
programs="peers effect_routines process decode_process lzw jpeg blend"
# With a choice of rows, a program that is not built fails when one of its rows is run.
[ -n "${BRM_BENCH_ONLY:-}" ] && programs="process"
for b in $programs; do
  if [ ! -x "$build/bin/brm_bench_$b" ]; then
    echo "compare: $build/bin/brm_bench_$b is not built (cmake -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release)" >&2
    exit 1
  fi
done
for tool in vips convert gif2rgb djpeg taskset python3 cmp; do
  command -v "$tool" >/dev/null || { echo "compare: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

# Work files in memory where there is a memory file system, so that disk speed stays out.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT
source "$root/bench/common/imagemagick.sh"
magick_setup "$work"
export VIPS_CONCURRENCY=1 MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1

"$build/bin/brm_bench_process" make "$work"

python3 - "$build/bin" "$work" "$core" "$runs" <<'PY'
import json, os, re, statistics, subprocess, sys, time

bench, work, core, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
only = re.compile(os.environ.get("BRM_BENCH_ONLY", ""))


def wanted(operation):
    return only.search(operation) is not None


pin = ["taskset", "-c", core]
rows = []  # (operation, mode, peer, ours ms, peer ms, note)


def gbench(program, regex, extra=()):
    """Medians of interleaved repetitions, by benchmark name, in milliseconds."""
    out = subprocess.run(pin + [f"{bench}/{program}", f"--benchmark_filter={regex}", "--benchmark_format=json",
                                f"--benchmark_repetitions={runs}", "--benchmark_enable_random_interleaving=true",
                                *extra],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration" and not b.get("error_occurred"):
            scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            name = re.sub(r"/(real_time|min_time:[0-9.]+)", "", b["run_name"])
            times.setdefault(name, []).append(b["real_time"] * scale)
    return {name: statistics.median(t) for name, t in times.items()}


def processes(*cmds):
    """Median wall time of each command in milliseconds; the commands take turns."""
    times = [[] for _ in cmds]
    for _ in range(runs):
        for i, cmd in enumerate(cmds):
            t = time.perf_counter()
            subprocess.run(pin + cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[i].append((time.perf_counter() - t) * 1000)
    return [statistics.median(t) for t in times]


def load():
    return open("/proc/loadavg").read().split()[:3]


print(f"load before: {' '.join(load())}  (1, 5, 15 min); core {core}; median of {runs} interleaved runs; "
      "one thread each")

# ---- in-process
peer_rows = [
    ("Blur 1 pass, 4000x3000 BGRA", "BM_Blur_Ours/1", "BM_Blur_VipsGaussblur/1", "BM_Blur_MagickBlur/1",
     "5x5 box vs Gaussian sigma 1.414"),
    ("Blur 3 passes, 4000x3000 BGRA", "BM_Blur_Ours/3", "BM_Blur_VipsGaussblur/3", "BM_Blur_MagickBlur/3",
     "3x box vs Gaussian sigma 2.449"),
    ("Lanczos3 4000x3000 -> 1000x750", "BM_Lanczos3_Ours/0", "BM_Lanczos3_Vips/0", "BM_Lanczos3_Magick/0",
     "vips reduce; RGB; corners vs centres"),
    ("Lanczos3 4000x3000 -> 8000x6000", "BM_Lanczos3_Ours/1", "BM_Lanczos3_Vips/1", "BM_Lanczos3_Magick/1",
     "vips resize; RGB; corners vs centres"),
    ("Box 4000x3000 -> 1000x750", "BM_Box_Ours/0", "BM_Box_Vips/0", "BM_Box_Magick/0",
     "vips shrink; RGB; corners vs centres"),
    ("Box 4000x3000 -> 8000x6000", "BM_Box_Ours/1", "BM_Box_Vips/1", "BM_Box_Magick/1",
     "vips resize nearest; RGB"),
    ("Flood fill of the maze, copy + fill", "BM_FloodFill_Ours", "BM_FloodFill_VipsDrawFlood", "BM_FloodFill_Magick",
     "vips: equal to start; ours, IM: 10 %"),
]
peer_rows = [row for row in peer_rows if wanted(row[0])]
p = gbench("brm_bench_peers", "|".join(re.escape(name) for row in peer_rows for name in row[1:4])) if peer_rows else {}
for op, ours, vips, magick, note in peer_rows:
    rows.append((op, "in-process", "libvips", p[ours], p[vips], note))
    rows.append((op, "in-process", "ImageMagick", p[ours], p[magick], ""))

effect_rows = [
    ("Rotate 90, 4000x3000 24-bit", "BM_Rotate_Ours/90", "BM_Rotate_Vips/90", "BM_Rotate_Magick/90",
     "exact quarter turns on all sides"),
    ("Rotate 30 anti-aliased, 4000x3000 24-bit", "BM_Rotate_Ours/30", "BM_Rotate_Vips/30", "BM_Rotate_Magick/30",
     "bilinear each; IM: distortion, own interpolation"),
    ("Spray radius 6, 4000x3000", "BM_Spray_Ours", None, "BM_Spray_MagickSpread",
     "IM SpreadImage radius 6; copy + spray"),
    ("Cloud (plasma) 4000x3000", "BM_Cloud_Ours", None, "BM_Cloud_MagickPlasma",
     "IM reads plasma:fractal; ours blends at 100"),
]
effect_rows = [row for row in effect_rows if wanted(row[0])]
e = (gbench("brm_bench_effect_routines", "|".join(re.escape(n) for row in effect_rows for n in row[1:4] if n))
     if effect_rows else {})
for op, ours, vips, magick, note in effect_rows:
    if vips:
        rows.append((op, "in-process", "libvips", e[ours], e[vips], note))
    rows.append((op, "in-process", "ImageMagick", e[ours], e[magick], "" if vips else note))

g = gbench("brm_bench_lzw", "BM_Gif") if wanted("GIF encode") or wanted("GIF decode") else None
if g and wanted("GIF encode"):
    rows.append(("GIF encode 4000x3000, 8 bits", "in-process", "giflib", g["BM_GifEncode_Ours"],
                 g["BM_GifEncode_Giflib"], "fresh output vector each"))
if g and wanted("GIF decode"):
    rows.append(("GIF decode 4000x3000, 8 bits", "in-process", "giflib", g["BM_GifDecode_Ours"],
                 g["BM_GifDecode_Giflib"], "indexes, fresh each"))

j = gbench("brm_bench_jpeg", "BM_JpegDecode") if wanted("JPEG decode") else None
if j:
    rows.append(("JPEG decode 4000x3000, q85 4:2:0", "in-process", "libjpeg", j["BM_JpegDecode_Ours"],
                 j["BM_JpegDecode_LibjpegScanlines"], "jpeg_read_scanlines to BGRA, fresh each"))
    rows.append(("JPEG decode 4000x3000, q85 4:2:0", "in-process", "TurboJPEG", j["BM_JpegDecode_Ours"],
                 j["BM_JpegDecode_TurboJpeg"], "tjDecompress2 to BGRA, fresh each"))

b = gbench("brm_bench_blend", "BM_MemcpyRows|BM_BlendLine/impl:[12]/content:0") if wanted("BlendLine") else {}
memcpy = b.get("BM_MemcpyRows")
for impl, name in ((1, "SSE2"), (2, "AVX2")):
    key = f"BM_BlendLine/impl:{impl}/content:0"
    if key in b:
        rows.append((f"BlendLine MMX rules {name}, 4096^2", "in-process", "memcpy", b[key], memcpy,
                     "random alpha; ratio = memcpy / blend"))

# ---- whole process
drv = [f"{bench}/brm_bench_process"]
dec = [f"{bench}/brm_bench_decode_process"]
w = lambda name: f"{work}/{name}"
jobs = [
    ("Blur 1 pass, 4000x3000 BGRA", drv + ["blur", w("photo.v"), w("o.v"), "1"],
     "libvips", ["vips", "gaussblur", w("photo.v"), w("p.v"), "1.41421356"], ".v files"),
    ("Blur 3 passes, 4000x3000 BGRA", drv + ["blur", w("photo.v"), w("o.v"), "3"],
     "libvips", ["vips", "gaussblur", w("photo.v"), w("p.v"), "2.44948974"], ".v files"),
    ("Blur 1 pass, 4000x3000 BGRA", drv + ["blur", w("photo.pam"), w("o.pam"), "1"],
     "ImageMagick", ["convert", w("photo.pam"), "-blur", "0x1.41421356", w("p.pam")], ".pam files"),
    ("Blur 3 passes, 4000x3000 BGRA", drv + ["blur", w("photo.pam"), w("o.pam"), "3"],
     "ImageMagick", ["convert", w("photo.pam"), "-blur", "0x2.44948974", w("p.pam")], ".pam files"),
    ("Lanczos3 4000x3000 -> 1000x750", drv + ["resize", w("photo3.v"), w("o.v"), "1000", "750", "lanczos3"],
     "libvips", ["vips", "reduce", w("photo3.v"), w("p.v"), "4", "4", "--kernel", "lanczos3"], ".v RGB"),
    ("Lanczos3 4000x3000 -> 8000x6000", drv + ["resize", w("photo3.v"), w("o.v"), "8000", "6000", "lanczos3"],
     "libvips", ["vips", "resize", w("photo3.v"), w("p.v"), "2", "--kernel", "lanczos3"], ".v RGB"),
    ("Box 4000x3000 -> 1000x750", drv + ["resize", w("photo3.v"), w("o.v"), "1000", "750", "box"],
     "libvips", ["vips", "shrink", w("photo3.v"), w("p.v"), "4", "4"], ".v RGB"),
    ("Lanczos3 4000x3000 -> 1000x750", drv + ["resize", w("photo3.ppm"), w("o.ppm"), "1000", "750", "lanczos3"],
     "ImageMagick", ["convert", w("photo3.ppm"), "-filter", "Lanczos", "-resize", "1000x750!", w("p.ppm")], ".ppm"),
    ("Lanczos3 4000x3000 -> 8000x6000", drv + ["resize", w("photo3.ppm"), w("o.ppm"), "8000", "6000", "lanczos3"],
     "ImageMagick", ["convert", w("photo3.ppm"), "-filter", "Lanczos", "-resize", "8000x6000!", w("p.ppm")], ".ppm"),
    ("Box 4000x3000 -> 1000x750", drv + ["resize", w("photo3.ppm"), w("o.ppm"), "1000", "750", "box"],
     "ImageMagick", ["convert", w("photo3.ppm"), "-filter", "Box", "-resize", "1000x750!", w("p.ppm")], ".ppm"),
    ("Flood fill of the maze", drv + ["fill", w("maze.v"), w("fill.v")],
     "libvips", ["sh", "-c", f"cp {w('maze.v')} {w('vfill.v')} && vips draw_flood {w('vfill.v')} '0 0 255 255' 0 0 --equal"],
     ".v; vips: sh + cp + draw_flood"),
    ("Flood fill of the maze", drv + ["fill", w("maze.pam"), w("fill.pam")],
     "ImageMagick", ["convert", w("maze.pam"), "-fuzz", "10%", "-fill", "red", "-floodfill", "+0+0", "#78a0c8",
                     w("mfill.pam")], ".pam"),
    ("GIF decode 4000x3000 to RGB", dec + ["gif2rgb", w("picture.gif"), w("o.rgb")],
     "giflib", ["gif2rgb", "-1", "-o", w("g.rgb"), w("picture.gif")], "raw RGB out; both via indexes"),
    ("JPEG decode 4000x3000 to PPM", dec + ["djpeg", w("photo.jpg"), w("j.ppm")],
     "libjpeg", ["djpeg", "-outfile", w("d.ppm"), w("photo.jpg")], "binary PPM out"),
]
for op, ours_cmd, peer, peer_cmd, note in [job for job in jobs if wanted(job[0])]:
    ours_ms, peer_ms = processes(ours_cmd, peer_cmd)
    rows.append((op, "process", peer, ours_ms, peer_ms, note))

# The same output where the job is the same: the fill's pixels, the decoded GIF's bytes.
same = []
if os.path.exists(w("fill.v")) and os.path.exists(w("vfill.v")):
    with open(w("fill.v"), "rb") as a, open(w("vfill.v"), "rb") as b:
        n = 4000 * 3000 * 4
        same.append(("fill, ours vs vips", a.read()[64:64 + n] == b.read()[64:64 + n]))
for what, ours_file, peer_file in (("GIF decode, ours vs gif2rgb", "o.rgb", "g.rgb"),
                                   ("JPEG decode, ours vs djpeg", "j.ppm", "d.ppm")):
    if os.path.exists(w(ours_file)) and os.path.exists(w(peer_file)):
        same.append((what, subprocess.run(["cmp", "-s", w(ours_file), w(peer_file)]).returncode == 0))

print()
print(f"{'operation':34} {'mode':10} {'peer':11} {'ours ms':>9} {'peer ms':>9} {'ratio':>7}  note")
for op, mode, peer, ours_ms, peer_ms, note in rows:
    print(f"{op:34} {mode:10} {peer:11} {ours_ms:9.1f} {peer_ms:9.1f} {peer_ms / ours_ms:7.2f}  {note}")
print()
for what, ok in same:
    print(f"same output, {what}: {'yes' if ok else 'NO'}")
print(f"load after: {' '.join(load())}")
PY
