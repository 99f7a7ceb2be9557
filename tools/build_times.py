#!/usr/bin/env python3
"""Where the last build's time went, read from its .ninja_log.

Prints the seconds spent per source folder (compiles) and on links, and the
slowest translation units. Each step's time is its wall time as ninja logged
it, so the sums are CPU seconds when the build ran no more jobs than cores.

    python3 tools/build_times.py [build folder] [--depth N] [--top N]

The build folder defaults to build/release. Ninja appends every run to its
log; only the newest entry of each output counts, so after a cold build the
figures are the cold build's, and after a rebuild those of the outputs it made
plus the older ones it kept.
"""

import argparse
import os
import re
import sys
from collections import defaultdict

# "<target>.dir/<path to source>.o" -> the source's path, relative to the source root.
OBJECT = re.compile(r"CMakeFiles/[^/]+\.dir/(.+)\.(?:o|obj)$")


def read_log(path):
    entries = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        header = f.readline()
        if not header.startswith("# ninja log"):
            sys.exit(f"{path}: not a ninja log")
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 5:
                continue
            start, end, _mtime, output = int(fields[0]), int(fields[1]), fields[2], fields[3]
            entries[output] = (start, end)  # later lines replace earlier ones
    return entries


def source_of(output):
    m = OBJECT.search(output)
    if not m:
        return None
    path = m.group(1)
    # Objects of tests/ and bench/ live under their own CMakeFiles folders.
    prefix = output[: output.find("CMakeFiles/")].rstrip("/")
    if prefix:
        path = prefix + "/" + path
    # Sources outside the target's folder are kept under "__" for "..".
    return os.path.normpath(path.replace("__/", "../"))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", nargs="?", default="build/release")
    ap.add_argument("--depth", type=int, default=2, help="folder levels to group by (default 2)")
    ap.add_argument("--top", type=int, default=15, help="slowest translation units to list (default 15)")
    args = ap.parse_args()

    log = os.path.join(args.build, ".ninja_log")
    if not os.path.exists(log):
        sys.exit(f"{log}: no such file (build first)")
    entries = read_log(log)

    by_folder = defaultdict(float)
    count_by_folder = defaultdict(int)
    units = []
    link_total = 0.0
    other_total = 0.0
    for output, (start, end) in entries.items():
        secs = (end - start) / 1000.0
        src = source_of(output)
        if src is None:
            if re.search(r"(\.a|\.so|^[^.]+)$", output) and "CMakeFiles" not in output:
                link_total += secs
            else:
                other_total += secs
            continue
        parts = src.split("/")
        folder = "/".join(parts[: min(args.depth, len(parts) - 1)]) or "."
        by_folder[folder] += secs
        count_by_folder[folder] += 1
        units.append((secs, src))

    compile_total = sum(by_folder.values())
    engine = sum(v for k, v in by_folder.items() if not k.startswith(("tests", "bench")))
    tests = sum(v for k, v in by_folder.items() if k.startswith("tests"))
    bench = sum(v for k, v in by_folder.items() if k.startswith("bench"))

    print(f"{'seconds':>9}  {'units':>5}  folder")
    for folder, secs in sorted(by_folder.items(), key=lambda kv: -kv[1]):
        print(f"{secs:9.1f}  {count_by_folder[folder]:5d}  {folder}")
    print()
    print(f"{compile_total:9.1f}  compiling ({engine:.1f} engine, {tests:.1f} tests, {bench:.1f} benchmarks)")
    print(f"{link_total:9.1f}  linking and archiving")
    if other_total:
        print(f"{other_total:9.1f}  other steps")
    print(f"{compile_total + link_total + other_total:9.1f}  total")
    print()
    print(f"The {min(args.top, len(units))} slowest translation units:")
    for secs, src in sorted(units, reverse=True)[: args.top]:
        print(f"{secs:9.1f}  {src}")


if __name__ == "__main__":
    main()
