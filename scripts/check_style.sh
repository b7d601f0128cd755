#!/usr/bin/env bash
# The style check that CI runs: clang-tidy's fault-finding checks (.clang-tidy) over the
# project's own sources with warnings as errors, and clang-format in check mode.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

# The format check is switched on by the one commit that formats the whole tree
# (scripts/format.sh), which is named in .git-blame-ignore-revs.
check_format=1
if [ "$check_format" = 1 ]; then
  echo "clang-format: checking the formatting of the project's sources"
  bash scripts/format.sh --check
fi

# clang-tidy reads the compile commands of a build of its own, without the tests, configured without
# unity batches so that every source is listed with its own flags. scripts/tidy_batches.py checks
# the sources of each target in large batches of its own: the outside headers are parsed and
# walked once a batch instead of once a file, which makes the run about three times cheaper than
# the build's batches of eight; a finding is still reported at its line in the source file, and a
# batch whose sources clash is split until they compile.
build=build/tidy
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRM_TESTS=OFF -DBRM_BENCH=OFF \
  -DBRM_UNITY_BUILD=OFF >/dev/null
echo "clang-tidy: checking the project's sources"
python3 scripts/tidy_batches.py --build "$build" --jobs "$jobs" --header-filter="^$root/src/" \
  "^$root/src/.*\.cpp$" "^$root/tools/.*\.cpp$"
