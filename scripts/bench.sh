#!/usr/bin/env bash
# Builds the benchmarks with optimisation and runs them all (or those matching $1).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRM_TESTS=OFF -DBRM_BENCH=ON
cmake --build build/bench -j "$(nproc)"
filter=${1:-.}
for b in build/bench/bin/brm_bench_*; do
  [ -x "$b" ] && "$b" --benchmark_filter="$filter"
done
for s in bench/*.sh; do
  [ -f "$s" ] && bash "$s"
done
