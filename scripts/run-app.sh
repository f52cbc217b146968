#!/usr/bin/env bash
# Installs what is missing, builds, and starts the app; arguments go to the app.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "Building the app and its content pack into ${BUILD_DIR:-build}/ (the tests build with scripts/run-tests.sh)..."
log=$(mktemp)
if ! BUILD_TARGETS=coloring_app scripts/build.sh >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  exit 1
fi
rm -f "$log"
exec build/bin/coloring_app "$@"
