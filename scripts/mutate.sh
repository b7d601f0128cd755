#!/usr/bin/env bash
# Plants small faults one at a time in a scratch copy of the tree, builds the test suite of the
# library each fault lies in, runs it, and prints the faults that no test caught.
#
#   scripts/mutate.sh [list]          (the list defaults to tests/mutants.txt)
#   scripts/mutate.sh --check [list]  (only checks that every row's `from` is on its line)
#   (after editing sources, scripts/follow_mutants.py REV moves the rows with their lines)
#
# A row of the list is  path:line:from:to  : the first `from` on line `line` of `path` (from the top
# of the tree) becomes `to`. A single colon inside `from` or `to` is written \: (a double one, as in
# std::min, stands as it is). Blank lines and lines
# starting with # are skipped. A fault counts as caught when the suite fails, crashes, is stopped by
# a sanitizer or runs past the time limit; a fault that does not compile, or whose `from` is no
# longer on its line, is reported apart and counts as not caught.
#
# A fault runs the suite of its own library first; when that passes, every other suite whose program
# holds the library's code runs too, and the fault counts as caught when any of them fails. Test
# programs of their own (a tests/ folder's add_executable brm_X_tests) count as suites too; one that
# ctest runs under xvfb-run runs here on a virtual screen of its own, in one shard.
#
# The scratch copy and its build folder stay in build/mutate between runs (ninja and ccache rebuild
# only what a fault touches). Settings: MUTATE_JOBS (build jobs and test shards, 3), MUTATE_TIMEOUT
# (seconds per suite run, 600), MUTATE_DIR (scratch folder, build/mutate), MUTATE_BASELINE (run:
# every suite must pass unchanged first; build: only built, for suites known to pass).
#
# MUTATE_BUILD names a build folder already configured from this tree (e.g. build/test): the faults
# are then planted in the tree itself and built there, each file put back as it was after its run
# (and on any exit), so that a loaded machine builds the tree once rather than twice; at the end
# the suites are linked again from the restored sources (a run that is stopped leaves that to the
# next build). Nothing else may build in that folder or edit the tree meanwhile.
#
# Whatever the file times say, a planted fault is built into what runs: the objects ninja's
# dependency log lists the file for are deleted after planting and again after putting the file
# back, and a suite counts only when its program was linked after the fault was planted (a fault
# that no suite's program holds is reported apart, like one that does not compile). One run at a
# time uses a scratch folder.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
check_only=0
if [[ ${1:-} == --check ]]; then
  check_only=1
  shift
fi
list=${1:-$root/tests/mutants.txt}
[[ -f $list ]] || { echo "no such list: $list" >&2; exit 2; }
list=$(cd "$(dirname "$list")" && pwd)/$(basename "$list")
jobs=${MUTATE_JOBS:-3}
limit=${MUTATE_TIMEOUT:-600}
scratch=${MUTATE_DIR:-$root/build/mutate}
tree=$scratch/tree
build=$scratch/build
inplace=0
if [[ -n ${MUTATE_BUILD:-} ]]; then
  inplace=1
  tree=$root
  build=$(cd "$MUTATE_BUILD" && pwd)
  [[ -f $build/build.ninja ]] || { echo "not a configured build folder: $build" >&2; exit 2; }
fi
mkdir -p "$scratch"

# Copies the tree (without build folders and git data) into the scratch copy. Only files whose
# content differs are written, so that an unchanged file keeps its time and is not rebuilt.
sync_tree() {
  python3 - "$root" "$tree" <<'EOF'
import filecmp, os, shutil, sys
src, dst = sys.argv[1], sys.argv[2]
skip = {'build', '.git', '.cache', '__pycache__'}
seen = set()
for d, dirs, files in os.walk(src):
    dirs[:] = [x for x in dirs if x not in skip and not x.startswith('build')]
    rel = os.path.relpath(d, src)
    os.makedirs(os.path.join(dst, rel), exist_ok=True)
    seen.add(os.path.normpath(rel))
    for f in files:
        a, b = os.path.join(d, f), os.path.join(dst, rel, f)
        seen.add(os.path.normpath(os.path.join(rel, f)))
        if not os.path.exists(b) or not filecmp.cmp(a, b, shallow=False):
            shutil.copyfile(a, b)
            shutil.copymode(a, b)
for d, dirs, files in os.walk(dst, topdown=False):
    rel = os.path.relpath(d, dst)
    for f in files:
        if os.path.normpath(os.path.join(rel, f)) not in seen:
            os.remove(os.path.join(d, f))
    if os.path.normpath(rel) not in seen and rel != '.':
        shutil.rmtree(d, ignore_errors=True)
EOF
}

# Plants one fault: replaces the first `from` on the line by `to`. Fails when `from` is not there.
plant() {  # file line from to
  python3 - "$@" <<'EOF'
import sys
path, line, old, new = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(path, encoding='utf-8', newline='') as f:
    lines = f.readlines()
if line < 1 or line > len(lines) or old not in lines[line - 1]:
    sys.exit(1)
lines[line - 1] = lines[line - 1].replace(old, new, 1)
with open(path, 'w', encoding='utf-8', newline='') as f:
    f.writelines(lines)
EOF
}

# The library of a source path: src/<library>/...
library_of() {
  local p=$1
  [[ $p == src/*/* ]] || return 1
  p=${p#src/}
  echo "${p%%/*}"
}

# The suites that can catch a fault in a library: its own first, then every other suite whose
# program holds the library's code (read from the CMake files: a library's DEPS and links, and a
# suite's DEPS), those holding fewer libraries first, as they build and run sooner.
declare -A drivers=() suite_dir=() suite_screen=()
while read -r lib suites; do
  if [[ $lib == @* ]]; then
    read -r d screen <<<"$suites"
    suite_dir[${lib#@}]=$d
    suite_screen[${lib#@}]=$screen
  else
    drivers[$lib]=$suites
  fi
done < <(python3 - "$root" <<'EOF2'
import os, re, sys
root = sys.argv[1]
deps, folder = {}, {}
for d, _, names in os.walk(os.path.join(root, "src")):
    if "CMakeLists.txt" not in names:
        continue
    top = os.path.relpath(d, os.path.join(root, "src")).split(os.sep)[0]
    text = re.sub(r"#.*", "", open(os.path.join(d, "CMakeLists.txt")).read())
    for m in re.finditer(r"brm_add_library\((\w+)([^)]*)\)", text):
        words = m.group(2).split()
        deps.setdefault(m.group(1), set()).update(words[words.index("DEPS") + 1:] if "DEPS" in words else [])
        folder[m.group(1)] = top
    for m in re.finditer(r"add_library\((\w+) STATIC", text):
        folder[m.group(1)] = top
        deps.setdefault(m.group(1), set())
    for m in re.finditer(r"target_link_libraries\((\w+)([^)]*)\)", text):
        if m.group(1) in folder:
            deps[m.group(1)].update(w for w in m.group(2).split() if w.startswith("brm_"))
def closure(libs):
    seen, todo = set(), list(libs)
    while todo:
        lib = todo.pop()
        if lib in seen:
            continue
        seen.add(lib)
        todo += [x for x in deps.get(lib, ()) if x.startswith("brm_")]
    return {folder[x] for x in seen if x in folder}
holds, where = {}, {}
for d, _, names in os.walk(os.path.join(root, "tests")):
    if "CMakeLists.txt" not in names:
        continue
    text = re.sub(r"#.*", "", open(os.path.join(d, "CMakeLists.txt")).read())
    rel = os.path.relpath(d, os.path.join(root, "tests"))
    # A suite made by the suite function, or a test program of its own linked against libraries
    # (those that ctest runs under a virtual X screen run under one here too).
    m = re.search(r"brm_add_test_suite\(brm_(\w+)_tests\s+DEPS([^)]*)\)", text)
    if m:
        holds[m.group(1)] = closure(m.group(2).split())
        where[m.group(1)] = (rel, False)
    for m in re.finditer(r"add_executable\(brm_(\w+)_tests\b", text):
        links = re.search(r"target_link_libraries\(brm_%s_tests([^)]*)\)" % m.group(1), text)
        if links:
            holds[m.group(1)] = closure(w for w in links.group(1).split() if w.startswith("brm_"))
            where[m.group(1)] = (rel, "xvfb-run" in text)
for lib in sorted(set(folder.values())):
    others = sorted((s for s in holds if s != lib and lib in holds[s]), key=lambda s: (len(holds[s]), s))
    print(lib, " ".join(([lib] if lib in holds else []) + others))
for suite, (rel, screen) in sorted(where.items()):
    print("@" + suite, rel, int(screen))
EOF2
)
suites_of() {  # library
  echo "${drivers[$1]:-$1}"
}

# Runs the suite in MUTATE_JOBS shards side by side; it passes when every shard passes. The first
# shard that fails stops the others: one failure decides.
run_suite() {  # library log
  local lib=$1 log=$2 i pids=() ok=0 done_pid left shards=$jobs
  local dir=${suite_dir[$lib]:-$lib} screen=()
  # A suite that needs an X screen runs on one virtual screen of its own, in one shard (virtual
  # screens started side by side can pick the same number).
  if [[ ${suite_screen[$lib]:-0} == 1 ]]; then
    screen=(xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe)
    shards=1
  fi
  for ((i = 0; i < shards; i++)); do
    (cd "$build/tests/$dir" &&
       GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:hard_rss_limit_mb=4000 \
         exec "${screen[@]}" timeout "$limit" "$build/bin/brm_${lib}_tests" --gtest_brief=1 --gtest_fail_fast) >"$log.$i" 2>&1 &
    pids+=($!)
  done
  for ((left = ${#pids[@]}; left > 0; left--)); do
    if ! wait -n -p done_pid "${pids[@]}" 2>/dev/null; then
      ok=1
      kill "${pids[@]}" 2>/dev/null || true
    fi
  done
  wait "${pids[@]}" 2>/dev/null || true
  for ((i = 0; i < shards; i++)); do cat "$log.$i"; rm -f "$log.$i"; done >>"$log"
  return $ok
}

build_suite() {  # library log
  cmake --build "$build" -j "$jobs" --target "brm_$1_tests" >"$2" 2>&1
}

# Deletes the objects that ninja's dependency log lists a source or header for, so that the next
# build compiles them from the file's present text (a file put back with an older time, a unity
# batch or a stale log cannot keep an object of another text).
forget_objects() {  # path (from the top of the tree)
  (cd "$build" && ninja -t deps) | python3 -c '
import os, sys
build, source = sys.argv[1], os.path.realpath(sys.argv[2])
obj = None
for line in sys.stdin:
    if not line[:1].isspace():
        obj = line.split(": #deps", 1)[0] if ": #deps" in line else None
    elif obj and os.path.realpath(os.path.join(build, line.strip())) == source:
        try:
            os.remove(os.path.join(build, obj))
        except FileNotFoundError:
            pass
        obj = None
' "$build" "$tree/$1"
}

# True when the suite's program was linked after the fault was planted: it holds the fault.
holds_fault() {  # library path
  [[ -n $(find "$build/bin/brm_$1_tests" -newer "$tree/$2" 2>/dev/null) ]]
}

# Reads the rows: path, line, from, to (tab-separated after unescaping).
rows=()
while IFS= read -r raw || [[ -n $raw ]]; do
  [[ -z ${raw//[[:space:]]/} || $raw == \#* ]] && continue
  rows+=("$raw")
done <"$list"
(( ${#rows[@]} )) || { echo "the list holds no faults" >&2; exit 2; }

split_row() {  # row -> prints path, line, from, to on four lines
  python3 - "$1" <<'EOF'
import re, sys
# "::" (a C++ scope) is text, not two separators.
parts = [p.replace('\x00', ':') for p in re.split(r'(?<![\\:]):(?!:)', sys.argv[1].replace('\\:', '\x00'), maxsplit=3)]
if len(parts) != 4 or not parts[1].isdigit() or not parts[2]:
    sys.exit(1)
print('\n'.join(p.replace('\n', ' ') for p in parts))
EOF
}

if ((check_only)); then
  python3 - "$root" "${rows[@]}" <<'EOF'
import os, re, sys
root, bad = sys.argv[1], 0
for row in sys.argv[2:]:
    parts = [p.replace('\x00', ':') for p in re.split(r'(?<![\\:]):(?!:)', row.replace('\\:', '\x00'), maxsplit=3)]
    if len(parts) != 4 or not parts[1].isdigit() or not parts[2]:
        print('not a path:line:from:to row: ' + row); bad = 1; continue
    path = os.path.join(root, parts[0])
    if not os.path.isfile(path):
        print('no such file: ' + row); bad = 1; continue
    lines = open(path, encoding='utf-8').read().split('\n')
    line = int(parts[1])
    if 1 <= line <= len(lines) and parts[2] in lines[line - 1]:
        continue
    found = [str(i + 1) for i, text in enumerate(lines) if parts[2] in text]
    print('the text is not on that line: %s (now on line %s)' % (row, ', '.join(found) or 'none'))
    bad = 1
if not bad:
    print('all %d rows match their files' % (len(sys.argv) - 2))
sys.exit(bad)
EOF
  exit
fi

exec 9>"$scratch/lock"
flock -n 9 || { echo "another run is using $scratch" >&2; exit 2; }

if ((inplace)); then
  # The file being tried is kept here and put back, also when the run is stopped.
  saved=$scratch/saved_source
  saved_path=
  restore() {
    [[ -n $saved_path ]] && cp "$saved" "$root/$saved_path"
    saved_path=
    return 0
  }
  trap restore EXIT
  trap 'exit 130' INT TERM
else
  sync_tree
  ln -sfn "$(cd "$root/.." && pwd)/shared" "$scratch/shared"  # the tree finds ../shared/testdata
  export CCACHE_BASEDIR=$tree
  cmake -S "$tree" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRM_SANITIZE=ON -DBRM_TESTS=ON \
    -DBRM_BENCH=OFF -DCMAKE_CXX_FLAGS=-O1 >"$scratch/configure.log" 2>&1 ||
    { echo "configure failed: $scratch/configure.log" >&2; exit 2; }
fi

# Every suite the list touches must build and pass before any fault is planted.
declare -A baseline=()
for row in "${rows[@]}"; do
  mapfile -t f < <(split_row "$row") || true
  [[ ${#f[@]} == 4 ]] || continue
  lib=$(library_of "${f[0]}") || continue
  for suite in $(suites_of "$lib"); do
    [[ -n ${baseline[$suite]:-} ]] && continue
    baseline[$suite]=1
    echo "baseline: brm_${suite}_tests"
    build_suite "$suite" "$scratch/baseline_$suite.log" ||
      { echo "the unchanged brm_${suite}_tests does not build: $scratch/baseline_$suite.log" >&2; exit 2; }
    [[ ${MUTATE_BASELINE:-run} == build ]] && continue
    run_suite "$suite" "$scratch/baseline_$suite.log" ||
      { echo "the unchanged brm_${suite}_tests fails: $scratch/baseline_$suite.log" >&2; exit 2; }
  done
done

caught=0
missed=()
broken=()
n=0
mkdir -p "$scratch/logs"
for row in "${rows[@]}"; do
  n=$((n + 1))
  if ! mapfile -t f < <(split_row "$row") || [[ ${#f[@]} != 4 ]]; then
    broken+=("$row (not a path:line:from:to row)")
    continue
  fi
  path=${f[0]} line=${f[1]} from=${f[2]} to=${f[3]}
  if ! lib=$(library_of "$path") || [[ ! -f $tree/$path ]]; then
    broken+=("$row (no such file in a library)")
    continue
  fi
  log=$scratch/logs/$n.log
  if ((inplace)); then
    cp "$root/$path" "$saved"
    saved_path=$path
  fi
  if ! plant "$tree/$path" "$line" "$from" "$to"; then
    broken+=("$row (the text is not on that line)")
    ((inplace)) && restore
    continue
  fi
  forget_objects "$path"
  verdict=unbuilt
  for suite in $(suites_of "$lib"); do
    if ! build_suite "$suite" "$log.build"; then
      cat "$log.build" >>"$log"
      verdict=build
      break
    fi
    if ! holds_fault "$suite" "$path"; then
      echo "== brm_${suite}_tests was not linked again: it does not hold the fault" >>"$log"
      continue
    fi
    verdict=missed
    echo "== brm_${suite}_tests" >>"$log"
    if ! run_suite "$suite" "$log"; then
      verdict=caught
      break
    fi
  done
  rm -f "$log.build"
  # Restore with a fresh time, and drop the objects built from the fault, so that the next build
  # compiles the restored text.
  if ((inplace)); then
    restore
    touch "$root/$path"
  else
    cp "$root/$path" "$tree/$path"
  fi
  forget_objects "$path"
  case $verdict in
    caught) caught=$((caught + 1)); echo "caught      $row" ;;
    missed) missed+=("$row"); echo "NOT CAUGHT  $row" ;;
    build) broken+=("$row (does not compile: $log)"); echo "NO BUILD    $row" ;;
    unbuilt) broken+=("$row (no suite's program holds it: $log)"); echo "NOT BUILT   $row" ;;
  esac
done

# In place, the suites' programs still hold the last fault tried: link them again from the
# restored sources, so that a suite run after this one tests the real code.
if ((inplace)); then
  for suite in "${!baseline[@]}"; do
    build_suite "$suite" "$scratch/rebuild_$suite.log" ||
      echo "brm_${suite}_tests does not build again: $scratch/rebuild_$suite.log" >&2
  done
fi

total=$n
echo
echo "$caught of $total faults caught"
if ((${#missed[@]})); then
  echo "Faults no test caught:"
  printf '  %s\n' "${missed[@]}"
fi
if ((${#broken[@]})); then
  echo "Rows that could not be tried:"
  printf '  %s\n' "${broken[@]}"
fi
((caught == total))
