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

# clang-tidy reads the compile commands of a build of its own, without the tests. The sources
# are analysed in that build's unity
# batches: the outside headers are walked once a batch instead of once a file, which makes the
# run about four times cheaper; a finding is still reported at its line in the source file.
build=build/tidy
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRM_TESTS=OFF -DBRM_BENCH=OFF \
  -DBRM_UNITY_BUILD=ON >/dev/null
echo "clang-tidy: checking the project's sources"
files=("^$root/$build/src/.*/Unity/unity_.*\.cxx$" "^$root/src/.*\.cpp$" "^$root/tools/.*\.cpp$")
if command -v run-clang-tidy >/dev/null; then
  run-clang-tidy -p "$build" -j "$jobs" -quiet -header-filter="^$root/src/" "${files[@]}"
else
  python3 - "$build" "${files[@]}" <<'PY' | xargs -0 -n 1 -P "$jobs" clang-tidy -p "$build" --quiet --header-filter="^$root/src/"
import json, re, sys
build, patterns = sys.argv[1], [re.compile(p) for p in sys.argv[2:]]
for entry in json.load(open(build + "/compile_commands.json")):
    if any(p.search(entry["file"]) for p in patterns):
        sys.stdout.write(entry["file"] + "\0")
PY
fi
