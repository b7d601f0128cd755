#!/usr/bin/env bash
# Sets up the machine, builds every test with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs them all through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
# The layering and the sub-project form of the build are checked before anything is compiled.
python3 scripts/check_layers.py
bash scripts/check_subproject.sh
# clang-tidy's fault-finding checks and the formatting (scripts/check_style.sh).
bash scripts/check_style.sh
# Line tables only (-g1): the sanitizers' reports keep their files and lines, and the build is a
# quarter faster than with full debugging information.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRM_SANITIZE=ON -DBRM_TESTS=ON -DBRM_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1"
cmake --build build/test -j "$jobs"
export QT_QPA_PLATFORM=offscreen
cd build/test
ctest --output-on-failure -j "$jobs" --timeout 600
