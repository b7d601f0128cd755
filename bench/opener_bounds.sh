#!/usr/bin/env bash
# Opens every crafted file of the test data's crashers folder and of bench/make_opener_probes.py
# through the editor's Open path (brm_bench_open_document_process of a Release build with
# -DBRM_BENCH=ON) and prints, for each, the elapsed time, the peak memory and what was made.
#
#   bench/opener_bounds.sh [driver, default build/release/bin/brm_bench_open_document_process]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
driver=$(realpath "${1:-$root/build/release/bin/brm_bench_open_document_process}")
[ -x "$driver" ] || { echo "build brm_bench_open_document_process first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_opener_probes.py" "$work/probes"
mkdir -p "$work/home"
export HOME="$work/home" QT_QPA_PLATFORM=offscreen
printf '%-40s %8s %9s  %s\n' file seconds "peak MB" result
for f in "$root/../shared/testdata/crashers/"* "$work/probes/"*; do
  [ -f "$f" ] || continue
  out=$(timeout 60 /usr/bin/time -v "$driver" "$f" 2>"$work/time" | paste -sd ';' || true)
  secs=$(awk -F': ' '/Elapsed/ { n = split($2, t, ":"); s = 0; for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s }' "$work/time")
  peak=$(awk -F': ' '/Maximum resident/ { printf "%.0f", $2 / 1024 }' "$work/time")
  printf '%-40s %8s %9s  %s\n' "$(basename "$f")" "${secs:-timeout}" "${peak:--}" "${out:-none}"
done
