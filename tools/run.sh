#!/usr/bin/env bash
# Sets up the machine, builds the engine, and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
JOBS="${JOBS:-$(nproc)}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
echo "Built the engine's libraries, the run-time executable build/release/orvex, its tests and benchmarks."
echo "The executable cannot start a game yet: the engine's start-up stages are not built, and it says so:"
build/release/orvex --headless || true
