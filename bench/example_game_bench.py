#!/usr/bin/env python3
"""Times the example game (examples/game) run headless by the built program.

The game is copied to a temporary folder beside a hard link (or a copy) of
the binary and run as `./orvex --headless --fixed-fps 60`, which steps the
game's time by 1/60 s per frame without waiting for real time. The child's
output goes to a pseudo-terminal, so each of its lines arrives as it is
printed and is stamped on arrival. Two figures come from each run:

- start-up: from just before the process starts to the game's first line,
  which its main scene prints when it is ready, just before the first frame;
- time per frame: from that line to the game's last one, printed in its last
  frame, divided by the number of frames between them.

The game runs the frames its "project.orvex" asks for (90); `--frames N`
writes an "override.cfg" that makes it run N, so that the per-frame figure
covers more frames than the round itself. A run that exits with another code
than 0 stops the benchmark with its output. Each row prints min, median and
max over the runs; quote the median.

    python3 bench/example_game_bench.py [--binary build/release/orvex]
        [--runs 20] [--warmup 2] [--frames N] [--cpu 6]
"""

import argparse
import os
import pty
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FRAME_LINE = re.compile(rb"^\[frame (\d+)\] ")


def lay_out_game(p_binary, p_folder, p_frames):
    shutil.copytree(os.path.join(ROOT, "examples", "game"), p_folder, dirs_exist_ok=True)
    exe = os.path.join(p_folder, "orvex")
    try:
        os.link(p_binary, exe)
    except OSError:
        shutil.copy2(p_binary, exe)
    if p_frames is not None:
        with open(os.path.join(p_folder, "override.cfg"), "w", encoding="utf-8") as f:
            f.write(f"[coin_run]\n\nframes={p_frames}\n")


def run_once(p_folder, p_env):
    """One run: (start-up ms, ms per frame, frames, exit code, output)."""
    master, slave = pty.openpty()
    start = time.perf_counter_ns()
    child = subprocess.Popen(["./orvex", "--headless", "--fixed-fps", "60"], cwd=p_folder, env=p_env,
                             stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.DEVNULL)
    os.close(slave)
    output = b""
    pending = b""
    first = last = None
    while True:
        ready, _, _ = select.select([master], [], [], 60.0)
        if not ready:
            child.kill()
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:  # The child closed its side.
            break
        if not chunk:
            break
        now = time.perf_counter_ns()
        output += chunk
        pending += chunk
        *lines, pending = pending.split(b"\n")
        for line in lines:
            match = FRAME_LINE.match(line.rstrip(b"\r"))
            if match:
                if first is None:
                    first = (now, int(match.group(1)))
                last = (now, int(match.group(1)))
    os.close(master)
    code = child.wait()
    if first is None or last[1] <= first[1]:
        return None, None, 0, code if code != 0 else -1, output
    frames = last[1] - first[1]
    return (first[0] - start) / 1e6, (last[0] - first[0]) / 1e6 / frames, frames, code, output


def row(p_name, p_values, p_unit):
    return (f"{p_name:<28} {min(p_values):>10.3f} {statistics.median(p_values):>10.3f} "
            f"{max(p_values):>10.3f}  {p_unit}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "orvex"))
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--frames", type=int, default=None, help="frames the game runs (its own: 90)")
    parser.add_argument("--cpu", type=int, default=None, help="processor to pin each run to")
    args = parser.parse_args()

    if not os.path.isfile(args.binary):
        sys.exit(f"example_game_bench: no engine binary at {args.binary}; build it first")
    if args.runs < 1 or args.warmup < 0 or (args.frames is not None and args.frames < 46):
        sys.exit("example_game_bench: --runs must be at least 1, --warmup at least 0, --frames at least 46")
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})

    with tempfile.TemporaryDirectory(prefix="orvex-game-") as folder:
        env = dict(os.environ)
        env["ORVEX_SILENCE_ROOT_WARNING"] = "1"
        env["HOME"] = os.path.join(folder, "home")  # "user://" stays in the temporary folder.
        game = os.path.join(folder, "game")
        lay_out_game(args.binary, game, args.frames)
        startups, per_frame = [], []
        frames = 0
        for i in range(args.warmup + args.runs):
            startup, frame_ms, frames, code, output = run_once(game, env)
            if code != 0:
                sys.stdout.write(output.decode("utf-8", "replace"))
                sys.exit(f"example_game_bench: the game exited with {code}")
            if i >= args.warmup:
                startups.append(startup)
                per_frame.append(frame_ms)

    pin = f", pinned to processor {args.cpu}" if args.cpu is not None else ""
    print(f"{args.runs} runs after {args.warmup} warm-up runs{pin}; {frames} frames timed per run")
    print(f"{'figure':<28} {'min':>10} {'median':>10} {'max':>10}")
    print(row("start-up to the first frame", startups, "ms"))
    print(row("time per frame", [v * 1000.0 for v in per_frame], "us"))


if __name__ == "__main__":
    main()
