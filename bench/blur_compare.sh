#!/usr/bin/env bash
# Box blur of the effects (the 5 x 5 average, area 0) against ImageMagick's -blur and libvips'
# gaussblur on a 4000 x 3000 four-channel picture, all three pinned to one core. The radius is
# comparable: one pass of a 5-tap box has the standard deviation sqrt(2), three passes sqrt(6)
# (and are close to a Gaussian); both tools get that as their sigma. The tools read and write their own memory-mapped formats (.mpc, .v); their
# times are given as measured and with a plain copy through the same formats taken off.
# Prints one line per contender and the ratios (tool time / our time; above 1 means we are
# faster). Needs the benchmarks built (scripts/bench.sh builds them into build/bench).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=${BENCH_BIN:-build/bench/bench/brm_bench_effects}
core=${BLUR_COMPARE_CORE:-2}
runs=${BLUR_COMPARE_RUNS:-7}
if [ ! -x "$bench" ]; then
  echo "blur_compare: $bench is not built" >&2
  exit 1
fi
for tool in convert vips taskset python3; do
  command -v "$tool" > /dev/null || { echo "blur_compare: $tool is missing" >&2; exit 1; }
done
# Work files in memory where the system has a memory file system, so that disk speed stays out.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
trap 'rm -rf "$work"' EXIT

# The picture: gradients with grain and an alpha channel, 8 bits a channel.
convert -size 4000x3000 gradient:'#204080-#e0c060' -attenuate 0.3 +noise Gaussian -alpha set \
  -depth 8 "$work/in.png"
convert "$work/in.png" "$work/in.mpc"
vips copy "$work/in.png" "$work/in.v"

export MAGICK_THREAD_LIMIT=1 VIPS_CONCURRENCY=1 OMP_NUM_THREADS=1
python3 - "$work" "$core" "$runs" "$bench" <<'PY'
import json, subprocess, sys, time
work, core, runs, bench = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
pin = ["taskset", "-c", core]

def best(*cmds):
    # The commands take turns, so that a busy moment of the machine falls on all of them alike;
    # the best time of each counts.
    times = [[] for _ in cmds]
    for _ in range(runs):
        for i, cmd in enumerate(cmds):
            t = time.perf_counter()
            subprocess.run(pin + cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[i].append(time.perf_counter() - t)
    return [min(t) * 1000 for t in times]

print(f"4000 x 3000, 4 channels, one core (cpu {core}), best of {runs}")
for passes, sigma in ((1, "1.4142"), (3, "2.4495")):
    out = subprocess.run(pin + [bench, f"--benchmark_filter=BM_Blur/{passes}/0$", "--benchmark_format=json",
                                f"--benchmark_repetitions={runs}"], check=True, capture_output=True, text=True).stdout
    rows = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    ours = min(b["real_time"] for b in rows)  # milliseconds
    im, im_io = best(["convert", "-limit", "thread", "1", f"{work}/in.mpc", "-blur", f"0x{sigma}", f"{work}/im.mpc"],
                     ["convert", "-limit", "thread", "1", f"{work}/in.mpc", f"{work}/imcopy.mpc"])
    vp, vp_io = best(["vips", "gaussblur", f"{work}/in.v", f"{work}/vips.v", sigma],
                     ["vips", "copy", f"{work}/in.v", f"{work}/vipscopy.v"])
    print(f"  Blur, {passes} pass(es):          {ours:8.1f} ms")
    print(f"  ImageMagick -blur 0x{sigma}:  {im:8.1f} ms  (net of the copy {im - im_io:8.1f} ms)")
    print(f"  vips gaussblur {sigma}:       {vp:8.1f} ms  (net of the copy {vp - vp_io:8.1f} ms)")
    print(f"  ratio ImageMagick / Blur: {im / ours:6.2f} measured, {(im - im_io) / ours:6.2f} net")
    print(f"  ratio vips / Blur:        {vp / ours:6.2f} measured, {(vp - vp_io) / ours:6.2f} net")
PY
