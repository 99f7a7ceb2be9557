#!/usr/bin/env bash
# Sets up the machine, builds the engine, and runs its main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
JOBS="${JOBS:-$(nproc)}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS"
echo "Built the engine's core library, its tests and benchmarks under build/release."
echo "The run-time executable that starts game projects does not exist yet; nothing more to run."
