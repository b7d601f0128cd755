#!/usr/bin/env bash
# A 200 MB file fetched from a local web server (Python's, on 127.0.0.1, started here), whole
# process against whole process, in the same run: our driver fetches it into memory as the
# editor does and writes it to /dev/null; the peer is `curl -s -o /dev/null` of the same address.
# The server runs on one core and the contenders on another; they take turns and the median of
# the runs counts. Ratio = peer / ours (above 1: ours is faster); the goal is ours within 1.2
# times the peer's time (a ratio of at least 0.83).
#
#   bench/download_vs_curl.sh [build dir with BRM_BENCH=ON, default build/bench]
# Environment: BRM_BENCH_CORE (default 3), BRM_BENCH_SERVER_CORE (default 2), BRM_BENCH_RUNS
# (default 7), BRM_BENCH_MB (default 200).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
ours=$build/bin/brm_bench_download_process
if [ ! -x "$ours" ]; then
  echo "build the benchmark first: cmake -S $root -B $build -DBRM_BENCH=ON -DCMAKE_BUILD_TYPE=Release && cmake --build $build --target brm_bench_download_process" >&2
  exit 1
fi
for tool in curl taskset python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh" >&2; exit 1; }
done
if [ -d /dev/shm ] && [ -w /dev/shm ]; then work=$(mktemp -d -p /dev/shm); else work=$(mktemp -d); fi
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
head -c "$(( ${BRM_BENCH_MB:-200} * 1048576 ))" /dev/urandom > "$work/file.bin"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
taskset -c "${BRM_BENCH_SERVER_CORE:-2}" python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work" \
  >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && break
  sleep 0.1
done

python3 - "$ours" "http://127.0.0.1:$port/file.bin" "${BRM_BENCH_CORE:-3}" "${BRM_BENCH_RUNS:-7}" <<'PY'
import statistics, subprocess, sys, time
ours, url, core, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
pin = ["taskset", "-c", core]
contenders = [("ours", [ours, "fetch", url, "/dev/null"]), ("curl", ["curl", "-s", "-o", "/dev/null", url])]
print("load before:", " ".join(open("/proc/loadavg").read().split()[:3]), f"core {core}, median of {runs} interleaved runs")
times = {name: [] for name, _ in contenders}
for _ in range(runs):
    for name, command in contenders:
        start = time.perf_counter()
        subprocess.run(pin + command, check=True)
        times[name].append((time.perf_counter() - start) * 1000)
ours_ms, peer_ms = statistics.median(times["ours"]), statistics.median(times["curl"])
print(f"{'job':32} {'ours ms':>8} {'curl ms':>8} {'ratio':>6}")
print(f"{url.rsplit('/', 1)[-1] + ' into memory':32} {ours_ms:8.0f} {peer_ms:8.0f} {peer_ms / ours_ms:6.2f}")
print("load after:", " ".join(open("/proc/loadavg").read().split()[:3]))
PY
