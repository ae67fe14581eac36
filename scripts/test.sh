#!/usr/bin/env bash
# Configures a build with assertions, AddressSanitizer and UndefinedBehaviorSanitizer, builds it and
# runs every test through CTest; then builds the threaded tests under ThreadSanitizer and runs them
# (KORVIK_SKIP_TSAN=1 skips that stage).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

BUILD_DIR="${KORVIK_TEST_BUILD_DIR:-build/test}"
TSAN_DIR="${KORVIK_TSAN_BUILD_DIR:-build/tsan}"
source scripts/build-jobs.sh

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVIK_SANITIZE=ON -DKORVIK_BUILD_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
set +e
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" > "$BUILD_DIR/ctest.log" 2>&1
status=$?
set -e
grep -vE "^ +Start +[0-9]+:|Test +#[0-9]+: .* Passed" "$BUILD_DIR/ctest.log" || true
summary=$(grep -E "tests passed|tests failed" "$BUILD_DIR/ctest.log" | tail -1 || true)

tsan_summary="skipped"
if [ "${KORVIK_SKIP_TSAN:-0}" != "1" ]; then
  # Only the programs whose tests use threads; each runs just its threaded tests.
  cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVIK_TSAN=ON -DKORVIK_BUILD_TESTS=ON >/dev/null
  cmake --build "$TSAN_DIR" -j "$JOBS" --target EngineTests KorvikTests
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
  set +e
  ctest --test-dir "$TSAN_DIR" --output-on-failure -j "$JOBS" -R "TaskGraph|AsyncBoolean|Rendering" > "$TSAN_DIR/ctest.log" 2>&1
  tsan_status=$?
  set -e
  grep -vE "^ +Start +[0-9]+:|Test +#[0-9]+: .* Passed" "$TSAN_DIR/ctest.log" || true
  tsan_summary=$(grep -E "tests passed|tests failed|No tests were found" "$TSAN_DIR/ctest.log" | tail -1 || true)
  if [ "$tsan_status" -ne 0 ]; then status=$tsan_status; fi
fi

echo "test.sh: sanitizers: ${summary:-no summary}; thread sanitizer: ${tsan_summary}"
echo "$summary"
exit "$status"
