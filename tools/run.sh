#!/usr/bin/env bash
# Sets up the machine, builds the engine, and runs the example game headless.
#
#     bash tools/run.sh            # the game from its folder
#     bash tools/run.sh --packed   # the game from a pack named after the program
set -euo pipefail
cd "$(dirname "$0")/.."
packed=0
case "${1:-}" in
	"") ;;
	--packed) packed=1 ;;
	*) echo "Usage: bash tools/run.sh [--packed]" >&2; exit 2 ;;
esac
bash tools/setup.sh
JOBS="${JOBS:-$(nproc)}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$JOBS" --target orvex

# The program loads the project that sits beside the executable (or the pack
# named after it), so the run happens in a folder holding a hard link (or a
# copy) of it.
RUN_DIR="$(mktemp -d)"
trap 'rm -rf "$RUN_DIR"' EXIT
place_program() {
	ln build/release/orvex "$1/orvex" 2>/dev/null || cp build/release/orvex "$1/orvex"
}
export ORVEX_SILENCE_ROOT_WARNING=1
if [ "$packed" -eq 1 ]; then
	# The engine writes the pack itself, run in a copy of the game's folder.
	mkdir "$RUN_DIR/source" "$RUN_DIR/game"
	cp -R examples/game/. "$RUN_DIR/source/"
	place_program "$RUN_DIR/source"
	echo "Packing examples/game: ./orvex --headless --script tools/pack_project.ov -- orvex.pck"
	(cd "$RUN_DIR/source" && ./orvex --headless --script "$OLDPWD/tools/pack_project.ov" -- "$RUN_DIR/game/orvex.pck")
	place_program "$RUN_DIR/game"
	echo "Running the packed game: ./orvex --headless --fixed-fps 60 (beside orvex.pck)"
else
	mkdir "$RUN_DIR/game"
	cp -R examples/game/. "$RUN_DIR/game/"
	place_program "$RUN_DIR/game"
	echo "Running examples/game: ./orvex --headless --fixed-fps 60"
fi
status=0
(cd "$RUN_DIR/game" && ./orvex --headless --fixed-fps 60) || status=$?
if [ "$status" -eq 0 ]; then
	echo "The game ran its round, passed its own checks and exited with code 0."
else
	echo "The game exited with code $status." >&2
fi
exit "$status"
