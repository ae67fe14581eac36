#!/usr/bin/env bash
# Builds the libFuzzer targets of Tests/Fuzz with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 60), several at once. Each target
# starts from its corpus in the repo and grows a working corpus under the build folder; a crash, a
# sanitizer report or an input past its budget is a finding, kept in build/fuzz/findings/<target>/.
# Prints each target's executions and coverage; exits non-zero when any target found something.
#   KORVIK_FUZZ_JOBS  targets run at once (default: up to 6)
#   KORVIK_FUZZ_ONLY  run only the targets whose names match this pattern (grep -E)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

SECONDS_EACH="${1:-60}"
BUILD_DIR="${KORVIK_FUZZ_BUILD_DIR:-build/fuzz}"
source scripts/build-jobs.sh
RUN_JOBS="${KORVIK_FUZZ_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVIK_FUZZ=ON -DKORVIK_BUILD_TESTS=OFF >/dev/null
TARGETS=()
for source in Tests/Fuzz/Fuzz*.cpp; do
  name=$(basename "$source" .cpp)
  if [ -n "${KORVIK_FUZZ_ONLY:-}" ] && ! grep -qE "$KORVIK_FUZZ_ONLY" <<<"$name"; then continue; fi
  TARGETS+=("$name")
done
cmake --build "$BUILD_DIR" -j "$JOBS" --target "${TARGETS[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
mkdir -p "$BUILD_DIR/logs"

run_target() {
  local name=$1
  local work="$BUILD_DIR/corpus/$name" findings="$BUILD_DIR/findings/$name/"
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  # The watchdog inside each target enforces its budget; -timeout only catches a hang it misses.
  "$BUILD_DIR/$name" "$work" "Tests/Fuzz/corpus/$name" -max_total_time="$SECONDS_EACH" -timeout=120 -rss_limit_mb=6144 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings" -close_fd_mask=1 > "$BUILD_DIR/logs/$name.log" 2>&1
}

pids=()
names=()
for name in "${TARGETS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$RUN_JOBS" ]; do sleep 1; done
  run_target "$name" &
  pids+=("$!")
  names+=("$name")
done

status=0
for index in "${!pids[@]}"; do
  name=${names[$index]}
  set +e
  wait "${pids[$index]}"
  rc=$?
  set -e
  log="$BUILD_DIR/logs/$name.log"
  # A run that died on a finding may print no statistics at all.
  executions=$(grep -E "^stat::number_of_executed_units:" "$log" | awk '{print $2}' | tail -1 || true)
  coverage=$(grep -oE "cov: [0-9]+ ft: [0-9]+ corp: [0-9]+" "$log" | tail -1 || true)
  finding=$(ls "$BUILD_DIR/findings/$name/" 2>/dev/null | head -1 || true)
  if [ "$rc" -ne 0 ] || [ -n "$finding" ]; then
    status=1
    echo "fuzz.sh: $name: FINDING (exit $rc) ${finding:+$BUILD_DIR/findings/$name/$finding}; see $log"
    grep -E "^\[fuzz\]|ERROR: |runtime error|SUMMARY" "$log" | head -5 | sed 's/^/    /' || true
  else
    echo "fuzz.sh: $name: ${executions:-?} executions in ${SECONDS_EACH} s, ${coverage:-no coverage line}, no finding"
  fi
done
exit "$status"
