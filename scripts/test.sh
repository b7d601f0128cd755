#!/usr/bin/env bash
# Sets up the machine, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs them all through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
# The layering is checked before anything is compiled.
python3 scripts/check_layers.py
# The sub-project form of the build and the style check (clang-tidy's fault-finding checks and the
# formatting, scripts/check_style.sh) run beside the sanitizer build: the build's serial steps
# (configuring, code generators, links) leave cores idle that they use. Their output is shown when
# each has finished, and a failure of either fails the run before the tests.
logs=build/ci-logs
rm -rf "$logs" && mkdir -p "$logs"
bash scripts/check_subproject.sh >"$logs/subproject.log" 2>&1 &
subproject=$!
bash scripts/check_style.sh >"$logs/style.log" 2>&1 &
style=$!
finish() {
  local name=$1 pid=$2 rc=0
  wait "$pid" || rc=$?
  cat "$logs/$name.log"
  if [ "$rc" -ne 0 ]; then
    echo "$name check failed (exit status $rc)" >&2
    return "$rc"
  fi
}
# Line tables only (-g1): the sanitizers' reports keep their files and lines, and the build is a
# quarter faster than with full debugging information.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRM_SANITIZE=ON -DBRM_TESTS=ON -DBRM_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1"
build_rc=0
cmake --build build/test -j "$jobs" || build_rc=$?
finish subproject "$subproject"
finish style "$style"
if [ "$build_rc" -ne 0 ]; then exit "$build_rc"; fi
export QT_QPA_PLATFORM=offscreen
cd build/test
ctest --output-on-failure -j "$jobs" --timeout 600
