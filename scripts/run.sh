#!/usr/bin/env bash
# Sets up the machine, builds the editor and the player programs, and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRM_TESTS=OFF
cmake --build build/release -j "$(nproc)"
if [ -x build/release/src/app/brightmere ]; then
  exec build/release/src/app/brightmere "$@"
else
  echo "Built the libraries; the editor's main window is not part of this build yet."
fi
