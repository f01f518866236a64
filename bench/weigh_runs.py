#!/usr/bin/env python3
"""What each run of record statements taken at once buys (converter/record_runs.h).

For every run, a build that leaves it out (PLYCONV_RECORD_RUNS_LEFT_OUT, one
bit per run) converts the bench's sphere alternated with the build that
takes them all; the outputs must be the same bytes. Printed per run: the
median over the rounds of the processor time (user + system) of the build
without the run over that of the whole build, the same for wall time, and,
with --instructions, the ratio of the instructions cachegrind counts. A
run is weighed on the sphere RUNS names for it (the classic layout, or
the one with normals and colours for a run over the lists).

Usage: bench/weigh_runs.py [--faces 1000000] [--rounds 7] [--instructions]
       [--formats wrl,iv,stl] [--work DIR] [--runs corners,facet]
"""

import argparse
import filecmp
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import count_instructions  # noqa: E402
import run_bench  # noqa: E402

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The runs as record_runs.h numbers them, and the sphere each is weighed on.
RUNS = {
    "batches": (1, "classic"),
    "corners": (2, "classic"),
    "facet": (4, "classic"),
    "stl_values": (8, "classic"),
}


def build(left_out, folder):
    """plyconv built with the runs of the bits left_out left out, copied to folder."""
    tree = os.path.join(REPO, "build-runs")
    subprocess.run(["cmake", "-S", REPO, "-B", tree, "-DCMAKE_BUILD_TYPE=Release",
                    f"-DPLYCONV_RECORD_RUNS_LEFT_OUT={left_out}"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", tree, "-j2", "--target", "plyconv"], check=True, stdout=subprocess.DEVNULL)
    os.makedirs(folder, exist_ok=True)
    program = os.path.join(folder, "plyconv")
    shutil.copy2(os.path.join(tree, "app", "plyconv"), program)
    return program


def outputs(formats):
    extensions = {"wrl": ".wrl", "iv": ".iv", "stl": ".stl", "stla": ".stl", "obj": ".obj", "x3d": ".x3d",
                  "ply": ".ply"}
    return [extensions[name] for name in formats.split(",")]


def convert(program, mesh, folder, formats):
    """One conversion: (cpu seconds, wall seconds), outputs left in folder as out.*."""
    os.sync()
    start = time.perf_counter()
    child = subprocess.Popen([program, "--batch", "--formats", formats, mesh, "out"], cwd=folder,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    error = child.stderr.read().decode(errors="replace")
    child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{program} failed on {mesh}: {error.strip()}")
    return usage.ru_utime + usage.ru_stime, wall


def same_outputs(a, b, formats):
    return all(filecmp.cmp(os.path.join(a, "out" + e), os.path.join(b, "out" + e), shallow=False)
               for e in outputs(formats))


def weigh(whole, without, mesh, work, rounds, formats):
    """Medians of the per-round ratios without / whole: (cpu, wall)."""
    folders = [os.path.join(work, "whole"), os.path.join(work, "without")]
    for folder in folders:
        os.makedirs(folder, exist_ok=True)
    cpu, wall = [], []
    for r in range(rounds):
        order = [(0, whole), (1, without)] if r % 2 == 0 else [(1, without), (0, whole)]
        got = {}
        for k, program in order:
            got[k] = convert(program, mesh, folders[k], formats)
        if r == 0 and not same_outputs(folders[0], folders[1], formats):
            raise RuntimeError(f"{without}: outputs differ from the whole build's")
        cpu.append(got[1][0] / got[0][0])
        wall.append(got[1][1] / got[0][1])
    return statistics.median(cpu), statistics.median(wall)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--faces", type=int, default=1000000, help="faces of the sphere")
    parser.add_argument("--rounds", type=int, default=7, help="rounds, the two builds alternated (median)")
    parser.add_argument("--instructions", action="store_true", help="also count instructions (cachegrind)")
    parser.add_argument("--formats", default="wrl,iv,stl", help="the formats converted to")
    parser.add_argument("--runs", default=",".join(RUNS), help="the runs weighed")
    parser.add_argument("--work", help="folder for meshes, builds and outputs (default: a new temporary folder)")
    args = parser.parse_args()
    work = args.work or tempfile.mkdtemp(prefix="plyconv-runs-")
    os.makedirs(work, exist_ok=True)
    names = args.runs.split(",")
    whole = build(0, os.path.join(work, "build-whole"))
    meshes = {}
    whole_counts = {}
    print(f"runs taken at once, each left out, {args.faces} faces, {args.rounds} rounds, --formats {args.formats}")
    print(f"{'run':<12} {'sphere':<16} {'cpu without/with':>17} {'wall without/with':>18}"
          + (f" {'instructions':>13}" if args.instructions else ""))
    for name in names:
        bit, layout = RUNS[name]
        if layout not in meshes:
            meshes[layout] = os.path.join(work, f"sphere-{layout}-{args.faces}.ply")
            if not os.path.exists(meshes[layout]):
                run_bench.write_sphere(meshes[layout], args.faces, layout=layout)
        without = build(bit, os.path.join(work, f"build-without-{name}"))
        cpu, wall = weigh(whole, without, meshes[layout], os.path.join(work, "out"), args.rounds, args.formats)
        row = f"{name:<12} {layout:<16} {cpu:>17.3f} {wall:>18.3f}"
        if args.instructions:
            if layout not in whole_counts:
                whole_counts[layout] = sum(count_instructions.counted(whole, meshes[layout],
                                                                      os.path.join(work, f"cg-whole-{layout}")).values())
            with_count = whole_counts[layout]
            without_count = sum(count_instructions.counted(without, meshes[layout],
                                                           os.path.join(work, f"cg-{name}")).values())
            row += f" {without_count / with_count:>13.3f}"
        print(row, flush=True)


if __name__ == "__main__":
    main()
