#!/usr/bin/env python3
"""Times the engine's start-up and shutdown as a whole process.

An empty project (one main scene of one plain node) is laid out in a temporary folder beside a hard link (or a
copy) of the built binary, since the engine finds its project beside the
executable, and `./orvex --headless --quit` is run there from process start
to exit. The same is done for `lua5.4 -e ''` and `python3 -c pass` as
reference points: what starting an interpreter costs on the same machine in
the same run. The commands run in turn (engine, lua, python, engine, ...), so
that a drift of the machine's speed touches each alike.

Each row prints the wall milliseconds (min, median, max) from just before
the start to just after the child is reaped, the median CPU milliseconds
(user + system, the kernel's accounting of the child) and the median peak
memory (which cannot read below this script's own, about 15 MiB, since a
child starts as a copy of it). Quote the median. An engine run that exits with another code than 0
stops the benchmark with its output.

    python3 bench/startup_bench.py [--binary build/release/orvex] [--runs 20]
        [--warmup 2] [--cpu 6]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The least project that runs: its settings name a main scene, which holds
# one plain node.
EMPTY_PROJECT = 'config_version=5\n\n[application]\n\nrun/main_scene="res://main.ovscn"\n'
EMPTY_SCENE = '[ov_scene format=3]\n\n[node name="Main" type="Node"]\n'


def lay_out_project(p_binary, p_folder):
    """An empty project beside a hard link of the binary (a copy across devices)."""
    exe = os.path.join(p_folder, "orvex")
    try:
        os.link(p_binary, exe)
    except OSError:
        shutil.copy2(p_binary, exe)
    with open(os.path.join(p_folder, "project.orvex"), "w", encoding="utf-8") as f:
        f.write(EMPTY_PROJECT)
    with open(os.path.join(p_folder, "main.ovscn"), "w", encoding="utf-8") as f:
        f.write(EMPTY_SCENE)
    return exe


def run_once(p_argv, p_cwd, p_env):
    """One run: (wall ms, cpu ms, peak KiB, exit code, output)."""
    start = time.perf_counter_ns()
    child = subprocess.Popen(p_argv, cwd=p_cwd, env=p_env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    wall = (time.perf_counter_ns() - start) / 1e6
    child.returncode = os.waitstatus_to_exitcode(status)
    child.stdout.close()
    cpu = (usage.ru_utime + usage.ru_stime) * 1000.0
    return wall, cpu, usage.ru_maxrss, child.returncode, output


def reference_python():
    # The distribution's interpreter itself, not a version manager's wrapper
    # script that would add its own start-up to the figure.
    if os.path.exists("/usr/bin/python3"):
        return "/usr/bin/python3"
    return shutil.which("python3")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "orvex"))
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--cpu", type=int, default=None, help="processor to pin each run to")
    args = parser.parse_args()

    if not os.path.isfile(args.binary):
        sys.exit(f"startup_bench: no engine binary at {args.binary}; build it first")
    if args.runs < 1 or args.warmup < 0:
        sys.exit("startup_bench: --runs must be at least 1 and --warmup at least 0")

    if args.cpu is not None:
        # The children inherit the processor; pinning here keeps the fast
        # spawn path, which a per-child hook would turn off.
        os.sched_setaffinity(0, {args.cpu})

    env = dict(os.environ)
    # CI runs as root; the warning about it is not part of what is timed.
    env["ORVEX_SILENCE_ROOT_WARNING"] = "1"

    with tempfile.TemporaryDirectory(prefix="orvex-startup-") as folder:
        lay_out_project(args.binary, folder)
        commands = [("orvex --headless --quit", ["./orvex", "--headless", "--quit"], True)]
        lua = shutil.which("lua5.4")
        if lua:
            commands.append(("lua5.4 -e ''", [lua, "-e", ""], False))
        else:
            print("startup_bench: lua5.4 is missing (tools/setup.sh installs it); its row is left out")
        python = reference_python()
        if python:
            commands.append(("python3 -c pass", [python, "-c", "pass"], False))

        results = {name: [] for name, _, _ in commands}
        for i in range(args.warmup + args.runs):
            for name, argv, is_engine in commands:
                wall, cpu, peak, code, output = run_once(argv, folder, env)
                if code != 0:
                    sys.stdout.write(output.decode("utf-8", "replace"))
                    sys.exit(f"startup_bench: '{name}' exited with {code}")
                if i >= args.warmup:
                    results[name].append((wall, cpu, peak))

    pin = f", pinned to processor {args.cpu}" if args.cpu is not None else ""
    print(f"{args.runs} runs each after {args.warmup} warm-up runs{pin}")
    print(f"{'command':<26} {'wall ms min':>11} {'median':>8} {'max':>8} {'cpu ms':>8} {'peak MiB':>9}")
    for name, _, _ in commands:
        rows = results[name]
        walls = [r[0] for r in rows]
        cpus = [r[1] for r in rows]
        peaks = [r[2] for r in rows]
        print(f"{name:<26} {min(walls):>11.2f} {statistics.median(walls):>8.2f} {max(walls):>8.2f} "
              f"{statistics.median(cpus):>8.2f} {statistics.median(peaks) / 1024.0:>9.1f}")


if __name__ == "__main__":
    main()
