#!/usr/bin/env bash
# Builds the benchmarks in release and runs each; every benchmark reports our time against a peer's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
BUILD_DIR="${KORVIK_BENCH_BUILD_DIR:-build/bench}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVIK_BUILD_TESTS=OFF -DKORVIK_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$BUILD_DIR" -j "${KORVIK_JOBS:-$(nproc)}"
for bench in "$BUILD_DIR"/Bench*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
