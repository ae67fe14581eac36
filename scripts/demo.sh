#!/usr/bin/env bash
# Builds a release korvik and runs the demo script, which writes its meshes as OBJ files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh

BUILD_DIR="${KORVIK_RELEASE_BUILD_DIR:-build/release}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" --target korvik -j "${KORVIK_JOBS:-$(nproc)}"
"$BUILD_DIR/korvik" run examples/demo.kvs "$@"
echo "demo.sh: examples/demo.kvs ran; its OBJ files are in out/demo/"
