#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ (only those) and runs each, one at a time on one
# core: first over its seed corpus in tests/fuzz/corpus/<name>, then for FUZZ_SECONDS (default 20) of
# new inputs with tests/fuzz/<name>.dict. UndefinedBehaviorSanitizer halts on error. New inputs go to
# a scratch folder that is removed afterwards; a crash fails with the saved input's name.
#   scripts/fuzz.sh [name ...]      (names: png scene settings wav anim atlas strings prefs font model)
# FUZZ_CLEAN=1 removes build-fuzz/ afterwards (CI, where disk is short).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-20}"
all=(png scene settings wav anim atlas strings prefs font model)
names=("${@:-${all[@]}}")
BUILD_DIR=build-fuzz BUILD_TYPE=Release BUILD_TARGETS="${names[*]/#/fuzz_}" \
  scripts/build.sh -DENGINE_FUZZ=ON -DENGINE_BUILD_TESTS=OFF -DENGINE_BUILD_BENCH=OFF
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
failed=0
for n in "${names[@]}"; do
  mkdir -p "$scratch/$n/new" "$scratch/$n/found"
  # Small system fonts seed the font target (no font file is kept in the repository).
  [ "$n" = font ] && cp /usr/share/fonts/truetype/noto/NotoSansLy*-Regular.ttf "$scratch/$n/new/" 2>/dev/null || true
  # -timeout: one input taking this long counts as a hang; -rss_limit_mb as a runaway allocation.
  if ! build-fuzz/bin/fuzz_"$n" -dict="tests/fuzz/$n.dict" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$scratch/$n/found/" \
      "$scratch/$n/new" "tests/fuzz/corpus/$n" >"$scratch/$n/log" 2>&1; then
    failed=1
    echo "fuzz_$n failed; input(s): $(ls "$scratch/$n/found")" >&2
    tail -n 40 "$scratch/$n/log" >&2
    for f in "$scratch/$n/found/"*; do [ -f "$f" ] && { echo "$(basename "$f"):"; od -A d -c "$f" | head -n 20; } >&2; done
  else
    echo "fuzz_$n: $(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$scratch/$n/log" | grep -Eo '[0-9]+$') runs," \
      "$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$scratch/$n/log" | tail -1)"
  fi
done
[ "${FUZZ_CLEAN:-0}" = 1 ] && rm -rf build-fuzz
exit "$failed"
