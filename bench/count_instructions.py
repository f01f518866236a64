#!/usr/bin/env python3
"""Instructions two plyconv builds run for one conversion, and where they differ.

Wall and processor times on a shared or virtual machine wander by several
per cent from one minute to the next, so a difference of a few per cent
between two builds cannot be told from the noise by timing them. The
number of instructions a conversion runs does not wander: this script runs
each build once under valgrind's cachegrind (no cache simulation) on the
same sphere (made as bench/run_bench.py makes it), checks that both write
the same bytes, and prints each build's total, their ratio and the
functions whose counts differ most.

What it does not see: time spent waiting (the disk, the page cache, the
text-cleaning workers waiting for the program thread) and the cost of an
instruction (a cache miss counts as one). Use it beside run_bench.py, not
in its place.

Usage: bench/count_instructions.py OLD/plyconv NEW/plyconv [--faces 100000]
       [--layout classic|normals-colours] [--work DIR] [--top 15]
"""

import argparse
import filecmp
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run_bench  # noqa: E402  (the spheres are made as the bench makes them)


def counted(program, mesh, folder):
    """Runs program --batch on mesh under cachegrind: {function: instructions}
    for the process that converted (a build that starts a child for the
    conversion is counted in the child that ran the most)."""
    os.makedirs(folder, exist_ok=True)
    pattern = os.path.join(folder, "cachegrind.%p")
    subprocess.run(["valgrind", "--tool=cachegrind", "--cache-sim=no", "--trace-children=yes",
                    f"--cachegrind-out-file={pattern}", program, "--batch", "-q", mesh, "out"],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    best = {}
    for name in os.listdir(folder):
        if not name.startswith("cachegrind."):
            continue
        functions = per_function(os.path.join(folder, name))
        if sum(functions.values()) > sum(best.values()):
            best = functions
    return best


def per_function(path):
    """{function: instructions} from a cachegrind output file (fn= lines,
    then lines of a line number and its count)."""
    functions = {}
    current = None
    with open(path) as f:
        for line in f:
            if line.startswith("fn="):
                current = line[3:].strip()
            elif current is not None and line[:1].isdigit():
                parts = line.split()
                if len(parts) >= 2:
                    functions[current] = functions.get(current, 0) + int(parts[1])
    return functions


def short(name, width=100):
    name = re.sub(r"\(anonymous namespace\)::", "", name)
    return name if len(name) <= width else name[:width - 3] + "..."


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old", help="the earlier build's plyconv")
    parser.add_argument("new", help="the build measured against it")
    parser.add_argument("--faces", type=int, default=100000, help="faces of the sphere")
    parser.add_argument("--layout", choices=sorted(run_bench.LAYOUTS), default="classic")
    parser.add_argument("--work", help="folder for the sphere and the outputs (default: a new temporary folder)")
    parser.add_argument("--top", type=int, default=15, help="functions listed")
    args = parser.parse_args()
    if shutil.which("valgrind") is None:
        print("count_instructions: valgrind is not installed (apt-get install valgrind)", file=sys.stderr)
        return 2

    work = args.work or tempfile.mkdtemp(prefix="plyconv-instructions-")
    os.makedirs(work, exist_ok=True)
    mesh = os.path.join(work, f"sphere-{args.faces}-{args.layout}.ply")
    if not os.path.exists(mesh):
        run_bench.write_sphere(mesh, args.faces, layout=args.layout)
    builds = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new)}
    counts = {}
    for which, program in builds.items():
        folder = os.path.join(work, which)
        shutil.rmtree(folder, ignore_errors=True)
        counts[which] = counted(program, mesh, folder)
    for extension in (".wrl", ".iv", ".stl"):
        a, b = (os.path.join(work, w, "out" + extension) for w in builds)
        if not filecmp.cmp(a, b, shallow=False):
            print(f"FAIL: the two builds' {extension} files differ")
            return 1

    old, new = counts["old"], counts["new"]
    total_old, total_new = sum(old.values()), sum(new.values())
    print(f"sphere of {args.faces} faces ({args.layout}); outputs byte for byte the same")
    print(f"old {total_old:>15,d} instructions  {builds['old']}")
    print(f"new {total_new:>15,d} instructions  {builds['new']}")
    print(f"new / old {total_new / total_old:.4f}\n")
    print(f"{'old':>15} {'new':>15} {'difference':>14}  function")
    names = sorted(set(old) | set(new), key=lambda n: -abs(new.get(n, 0) - old.get(n, 0)))
    for name in names[:args.top]:
        a, b = old.get(name, 0), new.get(name, 0)
        print(f"{a:>15,d} {b:>15,d} {b - a:>+14,d}  {short(name)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
