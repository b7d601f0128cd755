#!/usr/bin/env bash
# Sets up the machine, builds the editor and the player programs, and starts the editor.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRM_TESTS=OFF
cmake --build build/release -j "$(nproc)"
exec build/release/bin/brightmere "$@"
