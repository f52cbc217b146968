#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $BUILD_DIR), extra CMake flags as arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if ! out=$(cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" "$@" 2>&1); then
  echo "$out" >&2
  exit 1
fi
cmake --build "$BUILD_DIR" -j"$(nproc)"
