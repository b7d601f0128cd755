#!/usr/bin/env bash
# Every side-by-side comparison, like with like (bench/README.md), printed as one table:
#
#   in-process:    our routines and the peers' libraries (libvips, ImageMagick's MagickCore,
#                  giflib, libjpeg, TurboJPEG, libpng, memcpy) in the same program on the same
#                  input, each writing a fresh output allocated in the timed loop;
#   whole process: our drivers against the peer's command line, same input file, same kind of
#                  output file, elapsed time and peak memory of the whole process.
#
# Every row is measured under both page policies (BRM_BENCH_PAGES): "huge", where the peers'
# malloc also gets transparent huge pages (GLIBC_TUNABLES=glibc.malloc.hugetlb=1) as our large
# buffers do, and "4k", where ours get none either (BRM_HUGE_PAGES=0). The one-thread rows run
# every side on one thread pinned to the core that is idlest at that moment; the rows with more
# threads give every side the same count. Contenders take turns, the median of the runs counts,
# and a set of runs whose spread shows a load spike (slowest over fastest above 1.6) is run
# again, up to twice. The ratio is peer / ours (above 1: ours is faster); for the rows measured
# against memcpy it is goal x memcpy / ours, so that 1 means the goal is met. The load is the
# one-minute load average when the row was measured.
#
#   bench/compare.sh [build dir with BRM_BENCH=ON, default build/bench]
# Environment: BRM_BENCH_RUNS (default 7), BRM_BENCH_THREADS (the count of the rows with more
# threads, default every processor), BRM_BENCH_PAGES ("huge 4k" by default), BRM_BENCH_CORE (a
# fixed core instead of the idlest), BRM_BENCH_ONLY (a Python regular expression: only the rows
# whose operation it matches, e.g. 'Lanczos3|Box').
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
for b in peers process decode_process open_process lzw jpeg blend png; do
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

BRM_WORKERS=1 "$build/bin/brm_bench_process" make "$work"

python3 - "$build/bin" "$work" <<'PY'
import json, os, re, statistics, subprocess, sys, time

bench, work = sys.argv[1], sys.argv[2]
runs = int(os.environ.get("BRM_BENCH_RUNS", "7"))
cpus = os.cpu_count() or 1
many = max(1, min(int(os.environ.get("BRM_BENCH_THREADS", str(cpus))), cpus))
policies = os.environ.get("BRM_BENCH_PAGES", "huge 4k").split()
only = re.compile(os.environ.get("BRM_BENCH_ONLY", ""))
fixed_core = os.environ.get("BRM_BENCH_CORE")
picture_bytes = 4000 * 3000 * 4
memory_goal = picture_bytes + 16 * 2**20

rows, checks = [], []


def wanted(op):
    return only.search(op) is not None


def load():
    return float(open("/proc/loadavg").read().split()[0])


def idle_times():
    out = {}
    for line in open("/proc/stat"):
        m = re.match(r"cpu(\d+) (.*)", line)
        if m:
            v = [int(x) for x in m.group(2).split()]
            out[int(m.group(1))] = (v[3] + v[4], sum(v))
    return out


def idlest_core():
    """The core with the most idle time over the last third of a second."""
    if fixed_core is not None:
        return fixed_core
    a = idle_times()
    time.sleep(0.33)
    b = idle_times()
    share = {c: (b[c][0] - a[c][0]) / max(1, b[c][1] - a[c][1]) for c in a if c in b}
    return str(max(share, key=share.get))


def environment(policy, threads):
    env = dict(os.environ)
    for k in ("GLIBC_TUNABLES", "BRM_HUGE_PAGES"):
        env.pop(k, None)
    if policy == "huge":
        env["GLIBC_TUNABLES"] = "glibc.malloc.hugetlb=1"
    else:
        env["BRM_HUGE_PAGES"] = "0"
    for k in ("BRM_WORKERS", "VIPS_CONCURRENCY", "MAGICK_THREAD_LIMIT", "OMP_NUM_THREADS"):
        env[k] = str(threads)
    env["BRM_BENCH_DIR"] = work
    return env


def pin(threads):
    return ["taskset", "-c", idlest_core()] if threads == 1 else []


def spoiled(samples):
    return any(len(t) > 1 and max(t) > 1.6 * min(t) for t in samples)


def gbench(program, names, policy, threads, reps=None):
    """Medians by benchmark name (ms) of interleaved repetitions, and the load; a spoiled set
    (a load spike) is run again, up to twice, keeping the steadiest."""
    regex = "^(" + "|".join(re.escape(n) for n in names) + ")(/|$)"
    best = None
    for attempt in range(3):
        cmd = pin(threads) + [f"{bench}/{program}", f"--benchmark_filter={regex}", "--benchmark_format=json",
                              f"--benchmark_repetitions={reps or runs}", "--benchmark_enable_random_interleaving=true"]
        before = load()
        out = subprocess.run(cmd, check=True, capture_output=True, text=True, env=environment(policy, threads)).stdout
        times = {}
        for b in json.loads(out)["benchmarks"]:
            if b.get("run_type") == "iteration" and not b.get("error_occurred"):
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
                name = re.sub(r"/(real_time|min_time:[0-9.]+)", "", b["run_name"])
                times.setdefault(name, []).append(b["real_time"] * scale)
        spread = max((max(t) / min(t) for t in times.values() if t), default=1.0)
        result = ({n: statistics.median(t) for n, t in times.items()}, max(before, load()), attempt)
        if best is None or spread < best[0]:
            best = (spread, result)
        if not spoiled(times.values()):
            break
    return best[1]


def processes(cmds, policy, threads, prepare=None):
    """Median wall time (ms) and median peak memory (bytes) of each command, the commands taking
    turns; `prepare` runs untimed before each command. Spoiled sets are run again as above."""
    best = None
    for attempt in range(3):
        times, peaks = [[] for _ in cmds], [[] for _ in cmds]
        before = load()
        for _ in range(runs):
            for i, cmd in enumerate(cmds):
                if prepare:
                    subprocess.run(prepare, shell=True, check=True)
                env = environment(policy, threads)
                full = pin(threads) + cmd
                t = time.perf_counter()
                p = subprocess.Popen(full, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                _, status, usage = os.wait4(p.pid, 0)
                times[i].append((time.perf_counter() - t) * 1000)
                if status != 0:
                    raise SystemExit(f"compare: failed: {' '.join(full)}")
                peaks[i].append(usage.ru_maxrss * 1024)
        spread = max(max(t) / min(t) for t in times)
        result = ([statistics.median(t) for t in times], [statistics.median(p) for p in peaks], max(before, load()),
                  attempt)
        if best is None or spread < best[0]:
            best = (spread, result)
        if not spoiled(times):
            break
    return best[1]


def line(r):
    return (f"{r['op']:36} {r['mode']:10} {r['pages']:5} {r['threads']:3} {r['peer']:11} {r['ours']:9.1f} "
            f"{r['peer_ms']:9.1f} {r['ratio']:6.2f} {r['load']:5.1f}  {r['mem']:17} {r['note']}")


def row(op, mode, policy, threads, peer, ours, peer_ms, ld, note="", goal=None, again=0, mem=""):
    ratio = (goal * peer_ms / ours) if goal else peer_ms / ours
    rows.append(dict(op=op, mode=mode, pages=policy, threads=threads, peer=peer, ours=ours, peer_ms=peer_ms,
                     ratio=ratio, load=ld, note=note + (f" (repeated {again}x)" if again else ""), mem=mem))
    # Each row as soon as it is measured, so that an interrupted run still shows what it had.
    print(f"measured: {line(rows[-1])}", flush=True)


w = lambda name: f"{work}/{name}"
drv = [f"{bench}/brm_bench_process"]
dec = [f"{bench}/brm_bench_decode_process"]
opn = [f"{bench}/brm_bench_open_process"]
with open(w("box5.mat"), "w") as f:
    f.write("5 5 25 0\n" + "1 1 1 1 1\n" * 5)
with open(w("box13.mat"), "w") as f:  # three box passes: the 5-tap box convolved with itself twice
    f.write("13 1 125 0\n1 3 6 10 15 18 19 18 15 10 6 3 1\n")
box5 = "5x5:" + ",".join(["1"] * 25)
mib = lambda b: f"{b / 2**20:.0f} MiB"

print(f"load before: {' '.join(open('/proc/loadavg').read().split()[:3])} (1, 5, 15 min); {cpus} processors; "
      f"median of {runs} interleaved runs; page policies: {' '.join(policies)}; threads of the many-thread rows: {many}",
      flush=True)

for policy in policies:
    # ---- one thread each, in-process
    for passes in (1, 3):
        op = f"Blur {passes} pass{'es' if passes > 1 else ''} 4000x3000 BGRA"
        if not wanted(op):
            continue
        names = [f"BM_Blur_{s}/passes:{passes}/threads:1" for s in ("Ours", "Vips", "Magick")]
        t, ld, again = gbench("brm_bench_peers", names, policy, 1)
        row(op, "in-process", policy, 1, "libvips", t[names[0]], t[names[1]], ld, "the same 5x5 box: conv", again=again)
        row(op, "in-process", policy, 1, "ImageMagick", t[names[0]], t[names[2]], ld, "the same 5x5 box: ConvolveImage")
    for kind, up, peers in (("Lanczos3", 0, ("Vips", "Magick")), ("Lanczos3", 1, ("Magick",)),
                            ("Box", 0, ("Vips", "Magick")), ("Box", 1, ("Vips", "Magick"))):
        op = f"{kind} 4000x3000 -> {'8000x6000' if up else '1000x750'}"
        if not wanted(op):
            continue
        names = [f"BM_{kind}_{s}/up:{up}/threads:1" for s in ("Ours",) + peers]
        t, ld, again = gbench("brm_bench_peers", names, policy, 1)
        for s, name in zip(peers, names[1:]):
            note = {("Lanczos3", 0, "Vips"): "reduce", ("Box", 0, "Vips"): "shrink", ("Box", 1, "Vips"): "nearest"}.get(
                (kind, up, s), "")
            row(op, "in-process", policy, 1, "libvips" if s == "Vips" else "ImageMagick", t[names[0]], t[name], ld,
                (note + "; " if note else "") + "RGB; corners vs centres", again=again)
    if wanted("Flood fill"):
        names = ["BM_FloodFill_Ours", "BM_FloodFill_VipsDrawFlood", "BM_FloodFill_Magick"]
        t, ld, again = gbench("brm_bench_peers", names, policy, 1)
        row("Flood fill of the maze, copy + fill", "in-process", policy, 1, "libvips", t[names[0]], t[names[1]], ld,
            "vips: equal to start; ours, IM: 10 %", again=again)
        row("Flood fill of the maze, copy + fill", "in-process", policy, 1, "ImageMagick", t[names[0]], t[names[2]], ld)
    if wanted("GIF"):
        names = ["BM_GifEncode_Ours", "BM_GifEncode_Giflib", "BM_GifDecode_Ours", "BM_GifDecode_Giflib"]
        t, ld, again = gbench("brm_bench_lzw", names, policy, 1)
        row("GIF encode 4000x3000, 8 bits", "in-process", policy, 1, "giflib", t[names[0]], t[names[1]], ld,
            "fresh output vector each", again=again)
        row("GIF decode 4000x3000, 8 bits", "in-process", policy, 1, "giflib", t[names[2]], t[names[3]], ld,
            "indexes, fresh each")
    if wanted("JPEG decode"):
        names = ["BM_JpegDecode_Ours", "BM_JpegDecode_LibjpegScanlines", "BM_JpegDecode_TurboJpeg"]
        t, ld, again = gbench("brm_bench_jpeg", names, policy, 1)
        row("JPEG decode 4000x3000, q85 4:2:0", "in-process", policy, 1, "libjpeg", t[names[0]], t[names[1]], ld,
            "to BGRA, equal fresh buffers", again=again)
        row("JPEG decode 4000x3000, q85 4:2:0", "in-process", policy, 1, "TurboJPEG", t[names[0]], t[names[2]], ld,
            "tjDecompress2, equal fresh buffers")
    if wanted("JPEG encode"):
        names = ["BM_JpegEncode_Ours", "BM_JpegEncode_TurboJpeg"]
        t, ld, again = gbench("brm_bench_jpeg", names, policy, 1)
        row("JPEG encode 4000x3000, q85 4:2:0", "in-process", policy, 1, "TurboJPEG", t[names[0]], t[names[1]], ld,
            "tjCompress2, accurate DCT both", again=again)
    if wanted("PNG save"):
        names = ["BM_PngSave_LibpngRoute", "BM_PngSave_PlainLibpng", "BM_PngSave_FastRoute"]
        t, ld, again = gbench("brm_bench_png", names, policy, 1, reps=max(3, runs // 2))
        row("PNG save libpng route, defaults", "in-process", policy, 1, "libpng", t[names[0]], t[names[1]], ld,
            "plain libpng program, same bytes", again=again)
        row("PNG save fast route, all filters", "in-process", policy, 1, "libpng", t[names[2]], t[names[1]], ld,
            "libdeflate; file no larger")
    if wanted("Blur 1 pass vs memcpy"):
        names = ["BM_MemcpyPhoto", "BM_BlurOnePass/workers:1/avx2:0", "BM_BlurOnePass/workers:1/avx2:1"]
        # The same pass over a 64-row strip held in the caches: the routines' arithmetic alone,
        # scaled to the picture's 3000 rows, printed beside the rows.
        arithmetic = ["BM_BlurOnePassInCache/avx2:0", "BM_BlurOnePassInCache/avx2:1"]
        t, ld, again = gbench("brm_bench_blend", names + arithmetic, policy, 1)
        row("Blur 1 pass vs memcpy, 48 MB", "in-process", policy, 1, "memcpy", t[names[1]], t[names[0]], ld,
            "goal 1.5 x memcpy; widest rows", goal=1.5, again=again)
        row("Blur 1 pass vs memcpy, 48 MB", "in-process", policy, 1, "memcpy", t[names[2]], t[names[0]], ld,
            "goal 1.5 x memcpy; AVX2 rows", goal=1.5)
        wide, avx2 = (t[a] * 3000 / 64 for a in arithmetic)
        checks.append((f"Blur 1 pass, {policy} pages: the arithmetic alone (a strip in the caches, scaled to the "
                       f"picture): widest rows {wide:.1f} ms ({wide / t[names[0]]:.2f}x memcpy), AVX2 rows {avx2:.1f} ms "
                       f"({avx2 / t[names[0]]:.2f}x memcpy)", True))
    if wanted("BlendLine"):
        names = ["BM_MemcpyRows", "BM_BlendLine/impl:2/content:0", "BM_BlendLine/impl:1/content:0"]
        t, ld, again = gbench("brm_bench_blend", names, policy, 1)
        row("BlendLine MMX rules AVX2, 4096^2", "in-process", policy, 1, "memcpy", t[names[1]], t[names[0]], ld,
            "goal 1.2 x memcpy; random alpha", goal=1.2, again=again)
        row("BlendLine MMX rules SSE2, 4096^2", "in-process", policy, 1, "memcpy", t[names[2]], t[names[0]], ld,
            "goal 1.2 x memcpy; random alpha", goal=1.2)

    # ---- one thread each, whole process
    jobs = [
        ("Blur 1 pass 4000x3000 BGRA", drv + ["blur", w("photo.v"), w("o.v"), "1"],
         "libvips", ["vips", "conv", w("photo.v"), w("p.v"), w("box5.mat"), "--precision", "integer"], ".v; 5x5 box"),
        ("Blur 3 passes 4000x3000 BGRA", drv + ["blur", w("photo.v"), w("o.v"), "3"],
         "libvips", ["vips", "convsep", w("photo.v"), w("p.v"), w("box13.mat"), "--precision", "integer"],
         ".v; 13-tap kernel of 3 boxes"),
        ("Blur 1 pass 4000x3000 BGRA", drv + ["blur", w("photo.pam"), w("o.pam"), "1"],
         "ImageMagick", ["convert", w("photo.pam"), "-define", "convolve:scale=!", "-morphology", "Convolve", box5,
                         w("p.pam")], ".pam; 5x5 box"),
        ("Blur 3 passes 4000x3000 BGRA", drv + ["blur", w("photo.pam"), w("o.pam"), "3"],
         "ImageMagick", ["convert", w("photo.pam"), "-define", "convolve:scale=!", "-morphology", "Convolve:3", box5,
                         w("p.pam")], ".pam; 5x5 box 3 times"),
        ("Lanczos3 4000x3000 -> 1000x750", drv + ["resize", w("photo3.v"), w("o.v"), "1000", "750", "lanczos3"],
         "libvips", ["vips", "reduce", w("photo3.v"), w("p.v"), "4", "4", "--kernel", "lanczos3"], ".v RGB"),
        ("Box 4000x3000 -> 1000x750", drv + ["resize", w("photo3.v"), w("o.v"), "1000", "750", "box"],
         "libvips", ["vips", "shrink", w("photo3.v"), w("p.v"), "4", "4"], ".v RGB"),
        ("Lanczos3 4000x3000 -> 1000x750", drv + ["resize", w("photo3.ppm"), w("o.ppm"), "1000", "750", "lanczos3"],
         "ImageMagick", ["convert", w("photo3.ppm"), "-filter", "Lanczos", "-resize", "1000x750!", w("p.ppm")], ".ppm"),
        ("Lanczos3 4000x3000 -> 8000x6000", drv + ["resize", w("photo3.ppm"), w("o.ppm"), "8000", "6000", "lanczos3"],
         "ImageMagick", ["convert", w("photo3.ppm"), "-filter", "Lanczos", "-resize", "8000x6000!", w("p.ppm")], ".ppm"),
        ("Box 4000x3000 -> 1000x750", drv + ["resize", w("photo3.ppm"), w("o.ppm"), "1000", "750", "box"],
         "ImageMagick", ["convert", w("photo3.ppm"), "-filter", "Box", "-resize", "1000x750!", w("p.ppm")], ".ppm"),
        ("Flood fill of the maze", drv + ["fill", w("maze.v"), w("fill.v")],
         "libvips", ["vips", "draw_flood", w("vfill.v"), "0 0 255 255", "0", "0", "--equal"],
         ".v; vips fills a fresh copy in place"),
        ("Flood fill of the maze", drv + ["fill", w("maze.pam"), w("fill.pam")],
         "ImageMagick", ["convert", w("maze.pam"), "-fuzz", "10%", "-fill", "red", "-floodfill", "+0+0", "#78a0c8",
                         w("mfill.pam")], ".pam"),
        ("GIF decode 4000x3000 to RGB", dec + ["gif2rgb", w("picture.gif"), w("o.rgb")],
         "giflib", ["gif2rgb", "-1", "-o", w("g.rgb"), w("picture.gif")], "raw RGB out; both via indexes"),
        ("JPEG decode 4000x3000 to PPM", dec + ["djpeg", w("photo.jpg"), w("j.ppm")],
         "libjpeg", ["djpeg", "-outfile", w("d.ppm"), w("photo.jpg")], "binary PPM out; bands"),
        ("Open JPEG as the editor does -> PPM", opn + ["open", w("photo.jpg"), w("open.ppm")],
         "libjpeg", ["djpeg", "-outfile", w("d.ppm"), w("photo.jpg")], "djpeg writing the same PPM"),
    ]
    for op, ours_cmd, peer, peer_cmd, note in jobs:
        if not wanted(op):
            continue
        prepare = f"cp {w('maze.v')} {w('vfill.v')}" if peer_cmd[:2] == ["vips", "draw_flood"] else None
        if op.startswith("Open JPEG"):
            # No Qt and no libtiff at the open driver's start: neither among the libraries the
            # loader maps for it, nor mapped when it reaches its picture (the driver checks its own
            # mappings then and exits with status 3); this untimed run stops the comparison.
            traced = subprocess.run(ours_cmd[:1], env={**os.environ, "LD_TRACE_LOADED_OBJECTS": "1"},
                                    capture_output=True, text=True).stdout
            linked = [t.split()[0] for t in traced.splitlines() if re.match(r"\s*lib(Qt6|tiff)", t)]
            guard = subprocess.run(ours_cmd, env=environment(policy, 1), capture_output=True, text=True)
            if linked or guard.returncode != 0:
                raise SystemExit(f"compare: FAILED: the open driver loads at start what it must not "
                                 f"({' '.join(ours_cmd)}):\n  {' '.join(linked)}\n{guard.stderr.strip()}")
        (ours_ms, peer_ms), (ours_mem, peer_mem), ld, again = processes([ours_cmd, peer_cmd], policy, 1, prepare)
        row(op, "process", policy, 1, peer, ours_ms, peer_ms, ld, note, again=again,
            mem=f"{mib(ours_mem)} / {mib(peer_mem)}")
        if op.startswith("Open JPEG"):
            checks.append((f"open JPEG, one thread, {policy} pages: peak {mib(ours_mem)}, goal at most the picture + "
                           f"16 MiB = {mib(memory_goal)}", ours_mem <= memory_goal))

    # ---- several threads each
    if many > 1:
        for op, names, peers in (
                ("Lanczos3 4000x3000 -> 1000x750", [f"BM_Lanczos3_{s}/up:0/threads:{many}" for s in ("Ours", "Vips", "Magick")],
                 ("libvips", "ImageMagick")),
                ("Blur 1 pass 4000x3000 BGRA", [f"BM_Blur_{s}/passes:1/threads:{many}" for s in ("Ours", "Vips", "Magick")],
                 ("libvips", "ImageMagick"))):
            if not wanted(op):
                continue
            t, ld, again = gbench("brm_bench_peers", names, policy, many)
            for peer, name in zip(peers, names[1:]):
                row(op, "in-process", policy, many, peer, t[names[0]], t[name], ld,
                    "same thread count; goal 2x libvips" if peer == "libvips" else "same thread count", again=again)
            # How ours scales: its times at 1, 2, 4 ... threads on the same run; the blur beside
            # its bound, memcpy of the same 48 MB into fresh memory on as many threads (the pass
            # reads the picture once and writes it once, as the copy does).
            counts = sorted({1, 2, 4, many} - {c for c in (2, 4) if c > many})
            base = names[0].rsplit("/threads:", 1)[0]
            bound = [f"BM_Memcpy_Fresh/threads:{c}" for c in counts] if op.startswith("Blur") else []
            s, ld, again = gbench("brm_bench_peers", [f"{base}/threads:{c}" for c in counts] + bound, policy, many)
            one = s[f"{base}/threads:1"]
            text = f"{op}, ours, {policy} pages: " + ", ".join(
                f"{c} threads {s[f'{base}/threads:{c}']:.1f} ms ({one / s[f'{base}/threads:{c}']:.1f}x)" for c in counts)
            if bound:
                text += "; memcpy of the 48 MB into fresh memory: " + ", ".join(
                    f"{c} threads {s[m]:.1f} ms (ours {s[f'{base}/threads:{c}'] / s[m]:.2f}x it)" for c, m in zip(counts, bound))
            checks.append((text, True))

# ---- the outputs, checked for every kind of job that had a row
def measured(*prefixes):
    return any(r["op"].startswith(prefixes) for r in rows)

def run_json(cmd):
    env = environment("huge", 1)
    return json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True, env=env).stdout)

if measured("Blur", "Lanczos3", "Box"):
    for job, peers in run_json([f"{bench}/brm_bench_peers", "check"]).items():
        for peer, c in peers.items():
            # The same boxes: libvips rounds where ours truncates (one step a pass at most);
            # ImageMagick also weighs colour by alpha. The resampling: the same filters a
            # fraction of a pixel apart (corners against centres).
            if job.startswith("blur"):
                passes = int(job.split()[1])
                ok = c["same_size"] and c["psnr"] >= 40 and (peer != "libvips" or c["max_difference"] <= passes)
                need = "PSNR >= 40 dB" + (f", max difference <= {passes}" if peer == "libvips" else "")
            else:
                ok = c["same_size"] and c["psnr"] >= 25
                need = "PSNR >= 25 dB"
            checks.append((f"output {job} against {peer}: max difference {c.get('max_difference')}, PSNR "
                           f"{c.get('psnr')} dB ({need})", ok))
if measured("JPEG"):
    j = run_json([f"{bench}/brm_bench_jpeg", "check"])
    checks.append((f"JPEG encode: the same image data as TurboJPEG ({j['encode_bytes_ours']} bytes)",
                   j["encode_same_image_data"]))
    checks.append((f"JPEG decode: largest difference from libjpeg's own pixels {j['decode_max_difference']}",
                   j["decode_max_difference"] == 0))
if measured("PNG save"):
    p = run_json([f"{bench}/brm_bench_png", "check"])
    checks.append((f"PNG libpng route: the plain program's bytes ({p['bytes_libpng_route']} bytes)",
                   p["libpng_route_same_bytes"]))
    checks.append((f"PNG fast route: {p['bytes_fast_route']} bytes, no larger than libpng's defaults "
                   f"({p['bytes_plain_libpng']})", p["bytes_fast_route"] <= p["bytes_plain_libpng"]))
same_files = [("fill, ours vs vips", "fill.v", "vfill.v", 64), ("GIF decode, ours vs gif2rgb", "o.rgb", "g.rgb", 0),
              ("JPEG decode, ours vs djpeg", "j.ppm", "d.ppm", 0), ("open JPEG, ours vs djpeg", "open.ppm", "d.ppm", 0)]
for what, a, b, skip in same_files:
    if os.path.exists(w(a)) and os.path.exists(w(b)):
        with open(w(a), "rb") as fa, open(w(b), "rb") as fb:
            checks.append((f"same output, {what}", fa.read()[skip:] == fb.read()[skip:]))

print()
print(f"{'operation':36} {'mode':10} {'pages':5} {'thr':>3} {'peer':11} {'ours ms':>9} {'peer ms':>9} {'ratio':>6} "
      f"{'load':>5}  {'peak ours / peer':17} note")
for r in rows:
    print(line(r))
print()
for what, ok in checks:
    print(f"{'ok ' if ok else 'NO '} {what}")
behind = [r for r in rows if r["ratio"] < 1.0]
failed = [c for c in checks if not c[1]]
print()
print(f"rows behind (ratio below 1): {len(behind)}; checks failed: {len(failed)}")
for r in behind:
    print(f"  behind: {r['op']} ({r['mode']}, {r['pages']} pages, {r['threads']} threads) against {r['peer']}: "
          f"{r['ratio']:.2f}")
print(f"load after: {' '.join(open('/proc/loadavg').read().split()[:3])}")
PY
