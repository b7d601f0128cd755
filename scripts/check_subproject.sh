#!/usr/bin/env bash
# Configures the project as a sub-project of another build (add_subdirectory) and builds its
# lowest library there, so that no path in the build assumes it is the top-level project.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
outer=$(mktemp -d)
trap 'rm -rf "$outer"' EXIT
cat > "$outer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(Outer LANGUAGES C CXX)
add_subdirectory("$root" brightmere)
CMAKE
cmake -S "$outer" -B "$outer/build" -G Ninja -DBRM_TESTS=OFF >/dev/null
cmake --build "$outer/build" --target brm_platform -j "$(nproc)" >/dev/null
echo "sub-project build: configured and built brm_platform"
