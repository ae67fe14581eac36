#!/usr/bin/env bash
# Configures a build with assertions, AddressSanitizer and UndefinedBehaviorSanitizer, builds it and
# runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

BUILD_DIR="${KORVIK_TEST_BUILD_DIR:-build/test}"
JOBS="${KORVIK_JOBS:-$(nproc)}"
# CGAL units need about 2 GB each: keep the parallel compile within memory.
MEM_JOBS=$(( $(awk '/MemAvailable/ {print int($2 / 1024 / 1024)}' /proc/meminfo) / 2 ))
if [ "$MEM_JOBS" -ge 1 ] && [ "$MEM_JOBS" -lt "$JOBS" ]; then JOBS="$MEM_JOBS"; fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVIK_SANITIZE=ON -DKORVIK_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" | tee "$BUILD_DIR/ctest.log"
status=${PIPESTATUS[0]}
summary=$(grep -E "tests passed|tests failed" "$BUILD_DIR/ctest.log" | tail -1 || true)
echo "test.sh: ${summary:-no summary}"
exit "$status"
