#!/usr/bin/env bash
# Sets up the machine, builds the engine with its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
JOBS="${JOBS:-$(nproc)}"
cmake --preset release -DORVEX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build --preset release -j "$JOBS"
ctest --preset release -j "$JOBS" "$@"
