#!/usr/bin/env bash
# Single precision without fast-math or contraction gives the same results whatever the compiler:
# a gcc release build and a clang release build of korvik run every example script, and their
# printed text, their error text, their exit status and every file they write must agree byte for
# byte. Each script runs with a fixed --seed, so rand() is the same in both; no example reads the
# clock (`Now`), so nothing is excluded. Exits non-zero and names each difference otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

GCC_DIR="${KORVIK_DETERMINISM_GCC_DIR:-build/det-gcc}"
CLANG_DIR="${KORVIK_DETERMINISM_CLANG_DIR:-build/det-clang}"
WORK="${KORVIK_DETERMINISM_WORK_DIR:-build/determinism}"
source scripts/build-jobs.sh

CC=gcc CXX=g++ cmake -S . -B "$GCC_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVIK_BUILD_TESTS=OFF >/dev/null
CC=clang CXX=clang++ cmake -S . -B "$CLANG_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVIK_BUILD_TESTS=OFF >/dev/null
# Both builds at once, each with half the jobs: each spends its last minute on one long unit.
HALF=$(( JOBS / 2 > 0 ? JOBS / 2 : 1 ))
cmake --build "$GCC_DIR" --target korvik -j "$HALF" > "$GCC_DIR/build.log" 2>&1 &
gcc_build=$!
cmake --build "$CLANG_DIR" --target korvik -j "$HALF" > "$CLANG_DIR/build.log" 2>&1 &
clang_build=$!
build_status=0
wait "$gcc_build" || { build_status=1; tail -30 "$GCC_DIR/build.log"; }
wait "$clang_build" || { build_status=1; tail -30 "$CLANG_DIR/build.log"; }
if [ "$build_status" -ne 0 ]; then
  echo "determinism.sh: a release build failed"
  exit 1
fi

rm -rf "$WORK"
mkdir -p "$WORK/gcc" "$WORK/clang"
scripts=(examples/*.kvs)
differences=0
for script in "${scripts[@]}"; do
  name=$(basename "$script" .kvs)
  for compiler in gcc clang; do
    dir=$GCC_DIR
    if [ "$compiler" = clang ]; then dir=$CLANG_DIR; fi
    # Both runs write into the same folder, so a printed OutDir is the same text.
    out="$WORK/out/$name"
    rm -rf "$out"
    set +e
    "$dir/korvik" run "$script" --out "$out" --seed 14 > "$WORK/$compiler/$name.stdout" 2> "$WORK/$compiler/$name.stderr"
    echo "$?" > "$WORK/$compiler/$name.status"
    set -e
    mkdir -p "$out"
    mv "$out" "$WORK/$compiler/$name.files"
  done
  for part in stdout stderr status; do
    if ! cmp -s "$WORK/gcc/$name.$part" "$WORK/clang/$name.$part"; then
      echo "determinism.sh: $script: the $part differs"
      diff "$WORK/gcc/$name.$part" "$WORK/clang/$name.$part" | head -10 || true
      differences=$((differences + 1))
    fi
  done
  if ! diff -rq "$WORK/gcc/$name.files" "$WORK/clang/$name.files" > "$WORK/$name.files.diff"; then
    echo "determinism.sh: $script: the files it wrote differ:"
    head -10 "$WORK/$name.files.diff"
    differences=$((differences + 1))
  fi
done

if [ "$differences" -ne 0 ]; then
  echo "determinism.sh: gcc and clang disagree in $differences places over ${#scripts[@]} example scripts"
  exit 1
fi
echo "determinism.sh: gcc and clang agree on the text and files of all ${#scripts[@]} example scripts"
