#!/usr/bin/env bash
# Builds every fuzz target with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs each for the given minutes (default 10) in fork mode, going on after a finding.
# Findings (crash-*, timeout-*, oom-*, leak-*) are collected in one folder, with the logs and a
# table of targets, executions, executions a second and coverage (summary.md).
#
#   bash scripts/fuzz.sh [minutes]
#
# Settings (environment):
#   FUZZ_JOBS      targets run at once (default: half the processors)
#   FUZZ_TARGETS   names of the targets to run, separated by spaces (default: every fuzz/fuzz_*.cpp)
#   FUZZ_SEED_MAX  seed files larger than this many bytes are left out of the working corpus, so
#                  that large pictures do not slow the run (default 16384)
#   FUZZ_OUT       the findings folder (default build/fuzz-findings)
#   FUZZ_MAX_LEN   the largest input libFuzzer makes (default 16384: the size budget lets a short
#                  input declare a large picture, so longer inputs mostly slow the run down)
#   FUZZ_REPORT_ONLY=1  only writes the table of the runs already in the findings folder
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
minutes=${1:-10}
[[ "$minutes" =~ ^[0-9]+$ ]] || { echo "usage: $0 [minutes]" >&2; exit 2; }
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
seed_max=${FUZZ_SEED_MAX:-16384}
max_len=${FUZZ_MAX_LEN:-16384}
out=${FUZZ_OUT:-$root/build/fuzz-findings}
testdata=$(cd "$root/../shared/testdata" 2>/dev/null && pwd || true)
build=$root/build/fuzz
work=$root/build/fuzz-work

targets=${FUZZ_TARGETS:-$(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//' | tr '\n' ' ')}
if [[ ${FUZZ_REPORT_ONLY:-0} != 1 ]]; then
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRM_SANITIZE=ON -DBRM_LIBFUZZER=ON -DBRM_TESTS=ON >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" -j 4 --target $targets

mkdir -p "$out" "$work"
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

# Copies a target's seeds no larger than seed_max into its working corpus (named by content, so
# that reruns add nothing twice); the corpus keeps what earlier runs found.
prepare_corpus() {
  local name=$1 src=fuzz/$1.cpp corpus=$work/$1/corpus
  mkdir -p "$corpus"
  local dirs
  dirs=$(sed -n '2s#^// corpus: *##p' "$src")
  for d in $dirs; do
    local path
    if [[ $d == tests/* ]]; then path=$root/$d; else path=$testdata/$d; fi
    [[ -d $path ]] || continue
    find "$path" -type f -size -"$((seed_max + 1))"c -print0 |
      while IFS= read -r -d '' f; do cp -n "$f" "$corpus/$(sha1sum "$f" | cut -c1-40)"; done
  done
}

run_target() {
  local name=$1 src=fuzz/$1.cpp
  local dict
  dict=$(sed -n '1,5s#^// dict: *##p' "$src")
  local args=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -timeout=60 -rss_limit_mb=2560
              -max_len="$max_len" -max_total_time=$((minutes * 60)) -artifact_prefix="$out/$name-")
  [[ -n $dict ]] && args+=(-dict="$root/$dict")
  prepare_corpus "$name"
  "$build/fuzz/$name" "${args[@]}" "$work/$name/corpus" >"$out/$name.log" 2>&1 || true
}

export -f prepare_corpus run_target
export root out work build testdata seed_max max_len minutes
echo "$targets" | tr ' ' '\n' | grep . | xargs -P "$jobs" -I{} bash -c 'run_target {}'

fi

# The table: the last progress line of each run (fork mode prints "#N: cov: C ft: F corp: K ...
# time: Ts"); executions a second over the whole run.
summary=$out/summary.md
{
  echo "| target | executions | exec/s | coverage (edges) | features | corpus | findings | slow units |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|"
  for name in $targets; do
    log=$out/$name.log
    line=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
    execs=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$line")
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$line")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$line")
    corp=$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$line")
    secs=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$line")
    rate=$(( ${secs:-0} > 0 ? ${execs:-0} / secs : 0 ))
    found=$(find "$out" -maxdepth 1 -name "$name-*" ! -name "$name-slow-unit-*" -type f | wc -l)
    slow=$(find "$out" -maxdepth 1 -name "$name-slow-unit-*" -type f | wc -l)
    echo "| $name | ${execs:-?} | ${rate:-?} | ${cov:-?} | ${ft:-?} | ${corp:-?} | $found | $slow |"
  done
} >"$summary"
cat "$summary"
# Slow units (inputs over libFuzzer's ten seconds) are kept beside the findings but are no failure.
findings=$(find "$out" -maxdepth 1 -type f -name 'fuzz_*-*' ! -name '*-slow-unit-*' | wc -l)
echo "findings: $findings in $out"
[[ $findings -eq 0 ]]
