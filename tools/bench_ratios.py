#!/usr/bin/env python3
"""Runs one benchmark executable and prints the engine's time over its peer's.

Pairs are declared in the benchmark's own sources by lines of the form

    // ratio: BM_EngineName BM_PeerName

Each result of the engine benchmark is matched with the peer result that has
the same arguments (the part of the name after the first '/'), so one run
gives every ratio. Above 1 the engine is slower.

usage: tools/bench_ratios.py <benchmark executable> [extra benchmark flags...]
"""
import json
import os
import re
import subprocess
import sys

RATIO_LINE = re.compile(r"^\s*//\s*ratio:\s*(\S+)\s+(\S+)\s*$")


def sources_of(exe):
    """The sources that build a benchmark executable: bench/<name>.cpp or a folder."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "bench")
    name = os.path.basename(exe)
    if name.startswith("bench_"):
        name = name[len("bench_"):]
    single = os.path.join(root, name + ".cpp")
    if os.path.isfile(single):
        return [single]
    folder = os.path.join(root, name)
    if os.path.isdir(folder):
        return [os.path.join(folder, f) for f in sorted(os.listdir(folder)) if f.endswith(".cpp")]
    return []


def pairs_in(sources):
    pairs = []
    for path in sources:
        with open(path, encoding="utf-8") as f:
            for line in f:
                m = RATIO_LINE.match(line)
                if m:
                    pairs.append((m.group(1), m.group(2)))
    return pairs


def split_name(full):
    base, _, args = full.partition("/")
    return base, args


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    exe = sys.argv[1]
    pairs = pairs_in(sources_of(exe))
    if not pairs:
        print("no '// ratio:' lines found for " + exe, file=sys.stderr)
        return 1
    cmd = [exe, "--benchmark_format=json"] + sys.argv[2:]
    out = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout
    # With repetitions the median of each benchmark stands for it (the
    # aggregates may be all there is with --benchmark_report_aggregates_only).
    results = {}
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        t = b["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        run_type = b.get("run_type", "iteration")
        if run_type == "iteration":
            results.setdefault(b.get("run_name", b["name"]), t)
        elif run_type == "aggregate" and b.get("aggregate_name") == "median":
            medians[b["run_name"]] = t
    results.update(medians)
    print("%-60s %12s %12s %8s" % ("engine benchmark", "engine ns", "peer ns", "ratio"))
    for engine, peer in pairs:
        for full, t in results.items():
            base, args = split_name(full)
            if base != engine:
                continue
            peer_full = peer + ("/" + args if args else "")
            if peer_full not in results:
                continue
            p = results[peer_full]
            print("%-60s %12.1f %12.1f %8.2f" % (full, t, p, t / p if p else float("inf")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
