#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR), extra CMake flags as arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
# Clang: GCC 12 destroys temporaries inside co_await expressions twice, and routines rely on them.
CXX_COMPILER="${CXX_COMPILER:-clang++}"
C_COMPILER="${C_COMPILER:-clang}"
cache="$BUILD_DIR/CMakeCache.txt"
if [ -f "$cache" ] && ! grep -q "CMAKE_CXX_COMPILER:.*=$(command -v "$CXX_COMPILER")\$" "$cache" \
   && ! grep -q "CMAKE_CXX_COMPILER:STRING=$CXX_COMPILER\$" "$cache"; then
  rm -rf "$BUILD_DIR/CMakeCache.txt" "$BUILD_DIR/CMakeFiles"
fi
if ! out=$(cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DCMAKE_C_COMPILER="$C_COMPILER" -DCMAKE_CXX_COMPILER="$CXX_COMPILER" "$@" 2>&1); then
  echo "$out" >&2
  exit 1
fi
# CMAKE_BUILD_PARALLEL_LEVEL, when set, is how many jobs the build runs; otherwise one per core.
cmake --build "$BUILD_DIR" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
