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
#                  input declare a large picture, so longer inputs mostly slow the run down); a
#                  target's "// max_len: N" line in its first five lines holds for that target
#   FUZZ_SEED_MS   seeds the target takes longer than this many milliseconds to read are left out
#                  of the working corpus (default 5): a short fax page that declares a large
#                  picture would otherwise hold the whole run to a few executions a second
#   FUZZ_FORK      1 (default): fork mode, going on after a finding; 0: one process per target on
#                  one core, stopping at the first finding (to measure executions a second)
#   FUZZ_REPORT_ONLY=1  only writes the table of the runs already in the findings folder
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
minutes=${1:-10}
[[ "$minutes" =~ ^[0-9]+$ ]] || { echo "usage: $0 [minutes]" >&2; exit 2; }
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}
seed_max=${FUZZ_SEED_MAX:-16384}
seed_ms=${FUZZ_SEED_MS:-5}
fork=${FUZZ_FORK:-1}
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
# that reruns add nothing twice); the corpus keeps what earlier runs found. Each new seed is read
# once by the target first: one slower than seed_ms is left out and remembered in slow-seeds.
prepare_corpus() {
  local name=$1 src=fuzz/$1.cpp corpus=$work/$1/corpus fresh=$work/$1/fresh slow=$work/$1/slow-seeds
  mkdir -p "$corpus"
  rm -rf "$fresh"
  mkdir -p "$fresh"
  touch "$slow"
  local dirs
  dirs=$(sed -n '2s#^// corpus: *##p' "$src")
  for d in $dirs; do
    local path
    if [[ $d == tests/* ]]; then path=$root/$d; else path=$testdata/$d; fi
    [[ -d $path ]] || continue
    find "$path" -type f -size -"$((seed_max + 1))"c -print0 |
      while IFS= read -r -d '' f; do
        local id
        id=$(sha1sum "$f" | cut -c1-40)
        [[ -e $corpus/$id ]] || grep -qx "$id" "$slow" || cp -n "$f" "$fresh/$id"
      done
  done
  if [[ -n $(ls -A "$fresh") ]]; then
    # libFuzzer prints "Executed <file> in <n> ms" for every file it is given. Each seed is read
    # twice and the faster read counts (the first read of a run also pays for start-up work);
    # the fastest seed always stays, so that no corpus is left empty.
    (cd "$fresh" && "$build/bin/$name" -timeout=60 -rss_limit_mb=2560 -artifact_prefix="$out/$name-seed-" \
       ./* ./* 2>&1 || true) |
      sed -nE 's#^Executed \./([0-9a-f]+) in ([0-9]+) ms$#\1 \2#p' |
      awk '!($1 in t) || $2 < t[$1] { t[$1] = $2 } END { for (k in t) print k, t[k] }' | sort -k2,2n |
      { read -r _ _ || true; while read -r id ms; do
          if ((ms > seed_ms)); then echo "$id" >>"$slow"; rm -f "$fresh/$id"; fi
        done; }
    mv -n "$fresh"/* "$corpus"/ 2>/dev/null || true
  fi
  rm -rf "$fresh"
}

run_target() {
  local name=$1 src=fuzz/$1.cpp
  local dict
  dict=$(sed -n '1,5s#^// dict: *##p' "$src")
  # A target may name its own largest input ("// max_len: N" in its first lines).
  local len
  len=$(sed -n '1,5s#^// max_len: *\([0-9]*\).*#\1#p' "$src")
  # Leaks are not looked for (the toolkit keeps caches for the life of the process), so libFuzzer
  # need not count allocations. A single allocation over 512 MB is a finding: within the fuzzing
  # build's limits no reader needs one, so it means a size a file declares went unchecked.
  local args=(-timeout=60 -rss_limit_mb=2560 -malloc_limit_mb=512 -detect_leaks=0 -max_len="${len:-$max_len}"
              -max_total_time=$((minutes * 60)) -artifact_prefix="$out/$name-")
  if ((fork)); then args+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  else args+=(-print_final_stats=1); fi
  [[ -n $dict ]] && args+=(-dict="$root/$dict")
  prepare_corpus "$name"
  # The processor time the run took (its fork children included), for a rate that does not
  # depend on how busy the machine is.
  local TIMEFORMAT='%U %S'
  { time "$build/bin/$name" "${args[@]}" "$work/$name/corpus" >"$out/$name.log" 2>&1 || true; } 2>"$out/$name.cpu"
}

export -f prepare_corpus run_target
export root out work build testdata seed_max seed_ms fork max_len minutes
echo "$targets" | tr ' ' '\n' | grep . | xargs -P "$jobs" -I{} bash -c 'run_target {}'

fi

# The table: the last progress line of each run (fork mode prints "#N: cov: C ft: F corp: K ...
# time: Ts"; one process prints "#N <event> cov: C ft: F corp: K/..." and its final counts);
# executions a second over the whole run.
summary=$out/summary.md
{
  echo "| target | executions | exec/s | exec/s of processor time | coverage (edges) | features | corpus | findings | slow units |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
  for name in $targets; do
    log=$out/$name.log
    line=$(grep -E '^#[0-9]+:?[[:space:]]+([A-Z]+[[:space:]]+)?cov:' "$log" | tail -1 || true)
    execs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$line")
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$line")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$line")
    corp=$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$line")
    secs=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$line")
    rate=$(( ${secs:-0} > 0 ? ${execs:-0} / secs : 0 ))
    if grep -q '^stat::number_of_executed_units' "$log"; then
      execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log")
      rate=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$log")
    fi
    cpu=$(awk '{printf "%d", $1 + $2}' "$out/$name.cpu" 2>/dev/null || true)
    cpurate=$(( ${cpu:-0} > 0 ? ${execs:-0} / cpu : 0 ))
    found=$(find "$out" -maxdepth 1 -name "$name-*" ! -name "$name-slow-unit-*" -type f | wc -l)
    slow=$(find "$out" -maxdepth 1 -name "$name-slow-unit-*" -type f | wc -l)
    echo "| $name | ${execs:-?} | ${rate:-?} | $cpurate | ${cov:-?} | ${ft:-?} | ${corp:-?} | $found | $slow |"
  done
} >"$summary"
cat "$summary"
# Slow units (inputs over libFuzzer's ten seconds) are kept beside the findings but are no failure.
findings=$(find "$out" -maxdepth 1 -type f -name 'fuzz_*-*' ! -name '*-slow-unit-*' | wc -l)
echo "findings: $findings in $out"
[[ $findings -eq 0 ]]
