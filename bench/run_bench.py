#!/usr/bin/env python3
"""Whole conversions, plyconv beside other converters, on triangulated spheres.

Makes the meshes itself (binary little-endian PLY: the classic layout of
three float coordinates per vertex, or with --layout a declared layout that
carries more per vertex), runs each program several times, interleaved so
that a busy machine slows them alike (each round starting one program
further on), and prints the median wall time, the ratios (the median of
each round's ratio: the two ran one after the other) and the peak
resident memory of each. The outputs of every plyconv run are compared
byte for byte with those of its first run, and with those of a reference
build when one is given (--reference, timed beside it in every round), so
that a faster build is also proven to write the same bytes.

Goals checked (the exit status is 1 when any goal but 3 is missed):
  1. plyconv --batch writing all three outputs takes at most 0.5 times the
     time of ctmconv writing the STL file alone for the sphere of 4M faces
     and at most 0.7 times for 1M faces (each when measured; for a largest
     size other than these, at most 1.0 times there), and at most a tenth
     of VTK writing the same three formats at the largest size (when
     python3-vtk9 is installed); with --layout other than classic, plyconv
     --no-colours, which writes what the peers write (so in goal 6);
  2. the peak resident memory of plyconv stays under 16 MiB at every size;
  3. the time grows linearly with the mesh (reported);
  4. the window program converts the sphere of the largest size up to 1M
     faces in at most 1.05 times the batch mode's time (when Xvfb and
     xdotool are installed). Each of --runs rounds is a batch run and then
     the window program under a private Xvfb, its two answers typed with
     xdotool; the window's time runs from the Return that answers the
     second question to the moment the last output is in place and no
     temporary file is left (the folder looked at every 2 ms), the batch
     time from the start of the process to its end; the median of the
     rounds' ratios, beside the ratio counted from the window's first
     output file (which leaves out the console's own latency before it
     starts converting); the outputs must be the batch run's bytes;
  5. with --layout other than classic: plyconv converts the sphere in that
     layout, writing its lists of colours and normals, in at most 1.5 times
     the time it takes for the same sphere in the classic layout, run for
     run, at the largest size; the texts hold the classic sphere's bytes
     around one list entry per vertex for each list and the STL file is the
     classic sphere's, and with --no-colours all three files are the
     classic sphere's (that run is timed too, and reported);
  6. small meshes: plyconv takes no longer than ctmconv (wall time, ratio
     of medians round by round) for the sample (samples/knot.ply, 3072
     faces) and in at most 0.7 times ctmconv's time for the sphere of 10000
     faces when that size is measured;
  7. many files (--files N, default 1000; 0 leaves it out): N copies of the
     10000-face sphere converted by one plyconv --batch command with N pairs
     take at most 1.2 times the sum of ctmconv's N single runs with -j 1,
     and with -j 2 keep both cores busy (1.8 cores or more on average);
     the -j 2 time over the -j 1 time is reported beside the same ratio for
     ctmconv's single runs made two at a time, which shows what running
     two at once gives on this machine. Every output is checked byte for
     byte against a lone run's.
  8. other PLY variants (batch mode copies them as binary little-endian
     first), on the sphere of the largest size, classic layout: the ASCII
     sphere in at most 0.5 of ctmconv's time on the same ASCII file
     (ctmconv writing its STL alone), the big-endian sphere within 1.15 of
     the binary little-endian one, the gzip sphere (of the binary
     little-endian file) within 1.3 of gzip -dc's time plus plyconv's on
     the file it holds; peak memory under 16 MiB for each, and the outputs
     of every variant the little-endian sphere's bytes (--no-variants
     leaves it out).
  9. near the least work: plyconv within 1.5 times the time of the
     least-work converter (bench/least_work.cpp: the whole mesh in memory,
     each text made once and written twice, the STL from the vertices in
     memory, two threads) at the largest size, on the classic layout, where
     the yardstick writes the same three files byte for byte (checked).
  10. back to the speed before the seams: at 1M and 4M faces (each when
     measured), plyconv in at most 1.0 times the time of plyconv built at
     each commit of --commits (default 217276b, the main before the writer
     table, the byte source, the split file layer and the colours, and
     7cd3614, the main the third performance step started from), both with
     its default (the colours a file has are read) and with --no-colours;
     timed in the same rounds, outputs byte for byte the same. The commits
     are exported with git archive into --commits-folder and built there in
     Release (the batch program alone), once; when that cannot be done
     (no git history, a build that fails), goal 10 is left out and the
     bench says why.

Issue 32's goals and the bench's: 1 (back to the speed before the seams) is
goal 10; 2 (within 1.5 of the least work, in flat memory) is goals 9 and 2;
3 (peers: ctmconv at 4M faces 0.5, at 10k faces 0.7) is goals 1 and 6; 4
(the window program within 1.05 of the batch) is goal 4; 5 (the ASCII
sphere 0.5 of ctmconv on the same file, big-endian within 1.15) is goal 8.

Usage: bench/run_bench.py [--sizes 10000,100000,1000000,4000000] [--runs 3]
       [--plyconv PATH] [--reference PATH] [--digests FILE] [--work DIR]
       [--no-window] [--layout classic|normals-colours] [--no-sample]
       [--face-order rings|shuffled] [--files N] [--files-rounds R] [--no-variants]
       [--least-work PATH] [--commits C1,C2] [--commits-folder DIR]

--layout normals-colours writes every vertex with float normals (nx, ny,
nz) and uchar colours (red, green, blue, alpha) after x, y and z; plyconv
then also converts the classic sphere of each size, and the sphere with
--no-colours, in turn with the other programs, for goal 5.

--face-order shuffled writes each sphere's faces in a random order (the
same every time): every corner then names a vertex far from the last one,
as in meshes whose faces were sorted by material or by a tool's own
passes. plyconv reads the vertices again for each facet, from a cache of
the file's blocks of at most 8 MiB; the goals are checked as for the rings.

--digests keeps the SHA-256 of the three outputs of each sphere in a file:
the first run records them, every later run must write the same bytes (for
outputs of an earlier build that is too slow to run again).
"""

import argparse
import gzip
import hashlib
import json
import math
import os
import random
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MEMORY_GOAL_MIB = 16.0
# Goal 6: plyconv's time over ctmconv's for the sample and the 10k sphere.
SMALL_GOALS = {"knot": 1.0, 10000: 0.7}
# Goal 8: the ASCII sphere's time over ctmconv's on the same ASCII file.
ASCII_GOAL = 0.5


# --- meshes -----------------------------------------------------------------

def sphere_layout(faces_wanted):
    """Vertex rings and segments of a UV sphere with faces_wanted triangles
    (2 x rings x segments), as close to it and as square as whole numbers
    allow."""
    half = max(3, faces_wanted // 2)
    target = math.sqrt(half / 2)
    rings = min((m for m in range(1, 2 * int(math.sqrt(half)) + 2) if half % m == 0 and half // m >= 3),
                key=lambda m: abs(m - target))
    return rings, half // rings


# Vertex layouts: the properties after x, y and z (header lines), their
# struct format, and the values they take at a point of the sphere (the
# point divided by the radius).
LAYOUTS = {
    "classic": ("", "", lambda nx, ny, nz: ()),
    "normals-colours": ("property float nx\nproperty float ny\nproperty float nz\n"
                        "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n",
                        "fffBBBB",
                        lambda nx, ny, nz: (nx, ny, nz, int(127.5 + 127.5 * nz), 96, int(127.5 - 127.5 * nz), 255)),
}


def write_sphere(path, faces_wanted, radius=100.0, layout="classic", shuffled=False):
    """A closed sphere: a pole vertex at each end and `rings` rings of
    `segments` vertices between them; a fan of triangles at each pole and
    two triangles per quad between neighbouring rings. Every layout holds
    the same x, y and z and the same faces. The faces follow the rings, or
    with shuffled come in a random order (the same for every run), as in
    meshes whose faces were sorted by something else than their vertices.
    Returns (vertices, faces)."""
    rings, segments = sphere_layout(faces_wanted)
    vertex_count = rings * segments + 2
    face_count = 2 * rings * segments
    extra_lines, extra_format, extra_values = LAYOUTS[layout]
    header = ("ply\nformat binary_little_endian 1.0\ncomment triangulated sphere\n"
              f"element vertex {vertex_count}\nproperty float x\nproperty float y\nproperty float z\n"
              f"{extra_lines}"
              f"element face {face_count}\nproperty list uchar int vertex_indices\nend_header\n")
    vertex = struct.Struct("<fff" + extra_format)

    def pack_vertex(x, y, z):
        return vertex.pack(x, y, z, *extra_values(x / radius, y / radius, z / radius))

    face = struct.Struct("<Biii")
    south = vertex_count - 1

    def ring(r, k):
        return 1 + (r - 1) * segments + k % segments

    with open(path + ".part", "wb") as out:
        out.write(header.encode("ascii"))
        turns = [(math.cos(2 * math.pi * k / segments), math.sin(2 * math.pi * k / segments))
                 for k in range(segments)]
        chunk = [pack_vertex(0.0, 0.0, radius)]
        for r in range(1, rings + 1):
            theta = math.pi * r / (rings + 1)
            z = radius * math.cos(theta)
            s = radius * math.sin(theta)
            chunk.extend(pack_vertex(s * c, s * n, z) for c, n in turns)
            if len(chunk) > 65536:
                out.write(b"".join(chunk))
                chunk = []
        chunk.append(pack_vertex(0.0, 0.0, -radius))
        out.write(b"".join(chunk))

        written = segments
        chunk = [face.pack(3, 0, ring(1, k), ring(1, k + 1)) for k in range(segments)]
        for r in range(1, rings):
            for k in range(segments):
                a, b, c, d = ring(r, k), ring(r, k + 1), ring(r + 1, k), ring(r + 1, k + 1)
                chunk.append(face.pack(3, a, c, b))
                chunk.append(face.pack(3, b, c, d))
            written += 2 * segments
            if len(chunk) > 65536 and not shuffled:
                out.write(b"".join(chunk))
                chunk = []
        chunk.extend(face.pack(3, ring(rings, k), south, ring(rings, k + 1)) for k in range(segments))
        written += segments
        if shuffled:
            random.Random(20261217).shuffle(chunk)
        out.write(b"".join(chunk))
    assert written == face_count, (written, face_count)
    os.replace(path + ".part", path)
    return vertex_count, face_count


# --- running ----------------------------------------------------------------

class Run:
    def __init__(self, seconds, peak_kib, status):
        self.seconds = seconds
        self.peak_kib = peak_kib
        self.status = status


def run_measured(command, cwd, env=None):
    """Runs a command to its end: wall time and peak resident memory. The
    memory comes from GNU time (-f %M), whose child starts from time's own
    small process: a child forked from this Python process and measured with
    wait4 would count this process's pages too. Without /usr/bin/time it is
    wait4's figure, an upper bound.

    Every run starts with nothing left to write back from the runs before
    (os.sync, not timed): otherwise a program would pay for the previous
    one's files, and the one after a large writer would lose most."""
    os.sync()
    timed = os.path.exists("/usr/bin/time")
    with tempfile.NamedTemporaryFile("r", prefix="plyconv-bench-time-") as report:
        full = ["/usr/bin/time", "-f", "%M", "-o", report.name] + command if timed else command
        start = time.perf_counter()
        child = subprocess.Popen(full, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - start
        child.returncode = os.waitstatus_to_exitcode(status)
        error = child.stderr.read().decode(errors="replace")
        child.stderr.close()
        if child.returncode != 0:
            raise RuntimeError(f"{' '.join(command)} ended with {child.returncode}: {error.strip()}")
        peak_kib = int(report.read().split()[-1]) if timed else usage.ru_maxrss
    return Run(seconds, peak_kib, child.returncode)


def file_digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def read_through(path):
    with open(path, "rb") as f:
        while f.read(1 << 20):
            pass


def find_vtk_python():
    for python in (sys.executable, "/usr/bin/python3"):
        if python and os.path.exists(python):
            if subprocess.run([python, "-c", "import vtk"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return python
    return None


VTK_SCRIPT = """
import sys, vtk
reader = vtk.vtkPLYReader(); reader.SetFileName(sys.argv[1]); reader.Update()
mesh = reader.GetOutput()
stl = vtk.vtkSTLWriter(); stl.SetFileName(sys.argv[2] + ".stl"); stl.SetFileTypeToBinary()
stl.SetInputData(mesh); stl.Write()
iv = vtk.vtkIVWriter(); iv.SetFileName(sys.argv[2] + ".iv"); iv.SetInputData(mesh); iv.Write()
mapper = vtk.vtkPolyDataMapper(); mapper.SetInputData(mesh)
actor = vtk.vtkActor(); actor.SetMapper(mapper)
renderer = vtk.vtkRenderer(); renderer.AddActor(actor)
window = vtk.vtkRenderWindow(); window.OffScreenRenderingOn(); window.AddRenderer(renderer)
vrml = vtk.vtkVRMLExporter(); vrml.SetRenderWindow(window); vrml.SetFileName(sys.argv[2] + ".wrl"); vrml.Write()
"""


def remove_outputs(folder, base):
    for extension in (".wrl", ".iv", ".stl"):
        path = os.path.join(folder, base + extension)
        if os.path.exists(path):
            os.remove(path)


class Plyconv:
    """plyconv --batch (with options), its outputs checked byte for byte."""

    def __init__(self, program, name="plyconv", options=()):
        self.program = program
        self.name = name
        self.options = list(options)
        self.digests = {}
        self.output_bytes = {}

    def run(self, mesh, folder):
        remove_outputs(folder, "out")
        run = run_measured([self.program, "--batch"] + self.options + [mesh, "out"], folder)
        paths = [os.path.join(folder, "out" + e) for e in (".wrl", ".iv", ".stl")]
        digests = tuple(file_digest(p) for p in paths)
        self.output_bytes[mesh] = sum(os.path.getsize(p) for p in paths)
        remove_outputs(folder, "out")
        known = self.digests.setdefault(mesh, digests)
        if known != digests:
            raise RuntimeError(f"{self.name}: outputs of {mesh} differ from its first run")
        return run


def lists_fault(program, mesh, folder, classic_digests, vertices):
    """Converts mesh once more, keeping the outputs: "" when its texts hold
    the classic sphere's bytes around the lists, each list one entry per
    vertex (vertices, when known), and its STL file is the classic one's;
    otherwise what is wrong."""
    remove_outputs(folder, "lists")
    run_measured([program, "--batch", mesh, "lists"], folder)
    fault = ""
    for k, extension in enumerate((".wrl", ".iv")):
        digest, lists = text_without_lists(os.path.join(folder, "lists" + extension))
        if digest != classic_digests[k]:
            fault += f"the {extension} file holds other bytes than the classic one's around its lists; "
        if len(lists) != 2 or (vertices is not None and lists != [vertices, vertices]):
            fault += f"the {extension} file's lists have {lists} entries for {vertices} vertices; "
    if file_digest(os.path.join(folder, "lists.stl")) != classic_digests[2]:
        fault += "the STL file differs from the classic one's; "
    remove_outputs(folder, "lists")
    return fault


def text_without_lists(path):
    """The SHA-256 of a VRML or Inventor text without the lines between the
    end of its point list ("0 0 0", "]", "}") and the rest of its face set
    ("solid FALSE" or "IndexedFaceSet {"), where the lists of colours and
    normals stand; and the number of entries of each list there."""
    h = hashlib.sha256()
    lists = []
    state = "points"  # then "end" (the point list's "]" and "}"), "lists", "faces"
    end_lines = 0
    with open(path, "rb") as f:
        for line in f:
            text = line.rstrip(b"\r\n")
            if state == "lists":
                if text in (b"solid FALSE", b"IndexedFaceSet {"):
                    state = "faces"
                elif text in (b"color [", b"vector [", b"diffuseColor ["):
                    lists.append(0)
                    continue
                elif text == b"]" or not lists or not text.endswith(b","):
                    continue
                else:
                    lists[-1] += 1
                    continue
            h.update(line)
            if state == "points" and text == b"0 0 0":
                state, end_lines = "end", 2
            elif state == "end":
                end_lines -= 1
                if end_lines == 0:
                    state = "lists"
    return h.hexdigest(), lists


class LeastWork:
    """The yardstick, bench/least_work.cpp: its outputs must be plyconv's
    bytes for the same mesh (main() compares them once both have run)."""

    name = "least work (WRL+IV+STL)"

    def __init__(self, program):
        self.program = program
        self.digests = {}

    def run(self, mesh, folder):
        remove_outputs(folder, "least")
        run = run_measured([self.program, mesh, "least"], folder)
        if run.status != 0:
            raise RuntimeError(f"{self.name}: exit status {run.status} on {mesh}")
        digests = tuple(file_digest(os.path.join(folder, "least" + e)) for e in (".wrl", ".iv", ".stl"))
        remove_outputs(folder, "least")
        if self.digests.setdefault(mesh, digests) != digests:
            raise RuntimeError(f"{self.name}: outputs of {mesh} differ from its first run")
        return run


def run_peer(command, folder, base):
    """A peer's run, timed as plyconv's are: its outputs (base with .wrl,
    .iv and .stl in folder) removed before and after, so that it writes new
    files as plyconv does. A file written over in place costs more: ext4
    writes its data out when the file is closed after a truncation (about
    5 ms of wall time for ctmconv's STL file of the 10k sphere)."""
    remove_outputs(folder, base)
    run = run_measured(command, folder)
    remove_outputs(folder, base)
    return run


def peers_available(vtk_python):
    peers = []
    if shutil.which("ctmconv"):
        peers.append(("ctmconv (STL)", lambda mesh, folder: run_peer(
            ["ctmconv", mesh, os.path.join(folder, "ctm.stl")], folder, "ctm")))
    if vtk_python:
        script = os.path.join(tempfile.gettempdir(), f"plyconv-bench-vtk-{os.getpid()}.py")
        with open(script, "w") as f:
            f.write(VTK_SCRIPT)
        peers.append(("VTK (STL+IV+WRL)", lambda mesh, folder: run_peer(
            [vtk_python, script, mesh, os.path.join(folder, "vtk")], folder, "vtk")))
    return peers


# --- the window program -----------------------------------------------------

def window_conversion(program, mesh, work):
    """Converts mesh in the window program under a private Xvfb, its two
    answers typed with xdotool. Returns (seconds from the last Return to the
    removal of the last temporary file, seconds from the first temporary
    file seen to that removal, peak KiB, output digests), or None when the
    tools are missing or the window does not come up. The first figure
    includes the console's own latency before the conversion starts (keys
    are looked for every 10 ms, and an answer is shown in a frame, drawn
    every 32 ms, before the program goes on); the second leaves it out."""
    if not (shutil.which("Xvfb") and shutil.which("xdotool")):
        return None
    folder = os.path.join(work, "window")
    os.makedirs(folder, exist_ok=True)
    # The window program works in its own folder: a copy of it there keeps
    # its outputs and their temporary files out of the build tree.
    copy = os.path.join(folder, "plyconv")
    shutil.copy2(program, copy)
    # The window program plyconv starts for the window mode goes with it.
    shutil.copy2(os.path.join(os.path.dirname(program), "plyconv_window"), folder)
    display_read, display_write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(display_write), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(display_write,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(display_write)
    child = None
    try:
        number = os.read(display_read, 64).decode().strip()
        if not number:
            return None
        env = dict(os.environ, DISPLAY=":" + number)
        report = os.path.join(folder, "time.txt")
        timed = ["/usr/bin/time", "-f", "%M", "-o", report] if os.path.exists("/usr/bin/time") else []
        child = subprocess.Popen(timed + [copy], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 env=env)
        found = subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--onlyvisible", "--name", "Untitled"],
                               env=env, capture_output=True, text=True).stdout.split()
        if not found:
            return None
        subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=env, check=True)
        time.sleep(1.0)  # the notice and the first question
        base = os.path.join(folder, "out")
        remove_outputs(folder, "out")
        subprocess.run(["xdotool", "type", "--delay", "20", mesh], env=env, check=True)
        subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "type", "--delay", "20", base], env=env, check=True)
        os.sync()  # as for the other runs: nothing left to write back
        start = time.perf_counter()
        subprocess.run(["xdotool", "key", "Return"], env=env, check=True)
        seen = False
        first_seen = None
        while True:
            # Done when the temporary files made on the way are gone again.
            present = any(name.startswith("plyconv-") for name in os.listdir(folder))
            if present and first_seen is None:
                first_seen = time.perf_counter()
            seen = seen or present
            if seen and not present and os.path.exists(base + ".iv"):
                break
            if child.poll() is not None:
                return None
            time.sleep(0.002)
        end = time.perf_counter()
        seconds = end - start
        converting = end - first_seen
        time.sleep(0.3)
        subprocess.run(["xdotool", "key", "Return"], env=env, check=True)  # "Press any key to continue"
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        peak_kib = int(open(report).read().split()[-1]) if timed else usage.ru_maxrss
        digests = tuple(file_digest(base + e) for e in (".wrl", ".iv", ".stl"))
        return seconds, converting, peak_kib, digests
    finally:
        if child is not None and child.returncode is None:
            child.kill()
            child.wait()
        xvfb.terminate()
        xvfb.wait()
        os.close(display_read)


WINDOW_GOAL = 1.05


def window_goal(program, plyconv, mesh, work, folder, rounds):
    """The window program against the batch mode on the same mesh: in each
    round a batch run (plyconv.run, timed as every batch run is, from the
    start of the process to its end) and then the window program's
    conversion (window_conversion: from the Return that answers the second
    question to the moment the last output is in place and no temporary
    file is left), the ratio taken round by round. Returns None when the
    window cannot be run here, else (median ratio, median ratio counted
    from the window's first output file, median window seconds, median
    batch seconds, largest peak KiB, whether every window run wrote the
    batch run's bytes)."""
    pairs = []
    for _ in range(rounds):
        batch = plyconv.run(mesh, folder)
        window = window_conversion(program, mesh, work)
        if window is None:
            return None
        pairs.append((batch.seconds, window))
    same = all(window[3] == plyconv.digests[mesh] for _, window in pairs)
    return (statistics.median(w[0] / b for b, w in pairs), statistics.median(w[1] / b for b, w in pairs),
            statistics.median(w[0] for _, w in pairs), statistics.median(b for b, _ in pairs),
            max(w[2] for _, w in pairs), same)


# --- many files ---------------------------------------------------------------

def output_digests(folder, stem):
    return tuple(file_digest(os.path.join(folder, stem + e)) for e in (".wrl", ".iv", ".stl"))


def many_files(program, mesh, count, work, rounds, expected):
    """count copies of mesh: the sum of ctmconv's single runs on them, and
    one plyconv --batch command with count pairs at -j 1 and at -j 2, round
    after round. Every plyconv output must have the digests expected.
    Returns {name: [(wall seconds, cpu seconds)]}; for ctmconv the wall time
    is the sum of its runs'."""
    folder = os.path.join(work, "many")
    inputs = os.path.join(folder, "in")
    outputs = os.path.join(folder, "out")
    os.makedirs(inputs, exist_ok=True)
    stems = [f"mesh-{i:04d}" for i in range(count)]
    for stem in stems:
        path = os.path.join(inputs, stem + ".ply")
        if not os.path.exists(path):
            shutil.copyfile(mesh, path)
        read_through(path)
    pairs = [a for stem in stems for a in (os.path.join("in", stem + ".ply"), os.path.join("out", stem))]

    def fresh_outputs():
        shutil.rmtree(outputs, ignore_errors=True)
        os.makedirs(outputs)
        os.sync()

    def ctmconv_start(stem):
        return subprocess.Popen(["ctmconv", os.path.join("in", stem + ".ply"), os.path.join("out", stem + ".stl")],
                                cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def children_cpu():
        now = os.times()
        return now.children_user + now.children_system

    def ctmconv():
        fresh_outputs()
        wall = 0.0
        cpu_before = children_cpu()
        for stem in stems:
            start = time.perf_counter()
            if ctmconv_start(stem).wait() != 0:
                raise RuntimeError(f"ctmconv failed on {stem}.ply")
            wall += time.perf_counter() - start
        return wall, children_cpu() - cpu_before

    def ctmconv_two_at_a_time():
        # The same single runs, two at once: what running two at once gives
        # on this machine, for comparison with plyconv -j 2.
        fresh_outputs()
        cpu_before = children_cpu()
        start = time.perf_counter()
        running = []
        for stem in stems:
            if len(running) == 2:
                running.pop(0).wait()
            running.append(ctmconv_start(stem))
        for child in running:
            child.wait()
        return time.perf_counter() - start, children_cpu() - cpu_before

    def plyconv(jobs):
        fresh_outputs()
        start = time.perf_counter()
        child = subprocess.Popen([program, "--batch", "-j", str(jobs)] + pairs, cwd=folder,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        error = child.stderr.read().decode(errors="replace")
        child.stderr.close()
        if os.waitstatus_to_exitcode(status) != 0:
            raise RuntimeError(f"plyconv --batch -j {jobs} with {count} pairs ended with "
                               f"{os.waitstatus_to_exitcode(status)}: {error.strip()[:500]}")
        for stem in stems:
            if output_digests(outputs, stem) != expected:
                raise RuntimeError(f"plyconv --batch -j {jobs}: the outputs of {stem} differ from a lone run's")
        return wall, usage.ru_utime + usage.ru_stime

    results = {}
    for _ in range(rounds):
        for name, run in (("ctmconv, single runs", ctmconv), ("ctmconv, two at a time", ctmconv_two_at_a_time),
                          ("plyconv -j 1", lambda: plyconv(1)), ("plyconv -j 2", lambda: plyconv(2))):
            results.setdefault(name, []).append(run())
    shutil.rmtree(folder, ignore_errors=True)
    return results


# --- earlier commits -----------------------------------------------------------

def commit_build(commit, scratch):
    """plyconv built from an earlier commit of this repository: the commit's
    files exported into scratch/<hash> (git archive: nothing registered in
    the repository, nothing of the working tree used) and built there in
    Release, the batch program alone (no window front end, no tests). A build
    found there already is reused. Returns (full hash, the program's path)."""
    full = subprocess.run(["git", "-C", REPO, "rev-parse", "--verify", commit + "^{commit}"], check=True,
                          capture_output=True, text=True).stdout.strip()
    tree = os.path.join(scratch, full[:12])
    build = os.path.join(tree, "build")
    program = os.path.join(build, "app", "plyconv")
    if os.path.exists(program):
        return full, program
    if not os.path.exists(os.path.join(tree, "CMakeLists.txt")):
        os.makedirs(tree, exist_ok=True)
        archive = subprocess.Popen(["git", "-C", REPO, "archive", "--format=tar", full], stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", tree], stdin=archive.stdout, check=True)
        archive.stdout.close()
        if archive.wait() != 0:
            raise RuntimeError(f"git archive {full} failed")
    print(f"building plyconv at {full[:12]} in {build} ...", flush=True)
    subprocess.run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Release", "-DPLYCONV_TESTS=OFF",
                    "-DPLYCONV_WINDOW=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j2", "--target", "plyconv"], check=True, stdout=subprocess.DEVNULL)
    return full, program


# The commits goal 10 measures this build against: the main before the seams
# (the writer table, the byte source, the split file layer) and the colours,
# and the main the third performance step started from (before the least-work
# yardstick).
EARLIER_COMMITS = "217276b,7cd3614"
EARLIER_SIZES = (1000000, 4000000)
EARLIER_GOAL = 1.0


class Earlier:
    """Goal 10's programs: plyconv built at each earlier commit, and this
    build with --no-colours (this build's default reads the colours a file
    has; the classic spheres have none, so both ways write the earlier
    builds' bytes)."""

    def __init__(self, program, commits, folder):
        self.builds = []  # (short hash, Plyconv)
        for commit in commits:
            full, built = commit_build(commit, folder)
            self.builds.append((full[:7], Plyconv(built, f"plyconv at {full[:7]}")))
        self.without_colours = Plyconv(program, "plyconv --no-colours", ["--no-colours"])

    def programs(self, size):
        """The programs timed in the rounds of a sphere of size faces."""
        if size not in EARLIER_SIZES:
            return []
        return [(self.without_colours.name, self.without_colours.run)] + [(p.name, p.run) for _, p in self.builds]

    def fault(self, mesh, digests):
        """"" when every earlier build and --no-colours wrote digests (this
        build's bytes) for mesh, or it was not measured; else what differs."""
        for plyconv in [self.without_colours] + [p for _, p in self.builds]:
            if mesh in plyconv.digests and plyconv.digests[mesh] != digests:
                return f"the outputs of {plyconv.name} differ from this build's"
        return ""

    def goal(self, sizes, paired_ratio, ply):
        """Goal 10: (met, report) from the round-by-round ratios of this
        build, colours read and --no-colours, over each earlier build."""
        parts = []
        met = True
        for size in [s for s in EARLIER_SIZES if s in sizes]:
            for short, plyconv in self.builds:
                on = paired_ratio(size, plyconv.name, ply)
                off = paired_ratio(size, plyconv.name, self.without_colours.name)
                met &= on <= EARLIER_GOAL and off <= EARLIER_GOAL
                parts.append(f"{size} faces / {short}: {on:.2f} colours read, {off:.2f} --no-colours")
        return met, parts


def earlier_builds(program, commits, folder):
    """Goal 10's Earlier for the comma-separated commits, or None (said why)
    when one cannot be exported or built here (no git history, say)."""
    try:
        return Earlier(program, [c for c in commits.split(",") if c], os.path.abspath(folder))
    except (OSError, subprocess.CalledProcessError, RuntimeError) as failure:
        print(f"goal 10 left out: the earlier commits {commits} could not be built ({failure})")
        return None


# --- main -------------------------------------------------------------------

def write_variants(mesh, work):
    """The classic-layout sphere in mesh written again as ASCII (floats with
    9 digits), as binary big-endian and as gzip data of the binary
    little-endian file; made once, in a stream of fixed pieces. Returns the
    three paths."""
    stem = os.path.join(work, os.path.splitext(os.path.basename(mesh))[0])
    paths = {"ascii": stem + "-ascii.ply", "big-endian": stem + "-big-endian.ply", "gzip": stem + ".ply.gz"}
    if all(os.path.exists(p) for p in paths.values()):
        return paths
    with open(mesh, "rb") as f:
        header = b""
        while not header.endswith(b"end_header\n"):
            header += f.readline()
        text = header.decode("ascii")
        vertices = int(re.search(r"element vertex (\d+)", text).group(1))
        faces = int(re.search(r"element face (\d+)", text).group(1))
        with open(paths["ascii"] + ".part", "w") as ascii_file, open(paths["big-endian"] + ".part", "wb") as big:
            ascii_file.write(text.replace("binary_little_endian", "ascii"))
            big.write(text.replace("binary_little_endian", "binary_big_endian").encode("ascii"))
            for start in range(0, vertices, 65536):
                n = min(65536, vertices - start)
                values = struct.unpack(f"<{3 * n}f", f.read(12 * n))
                ascii_file.write("".join("%.9g %.9g %.9g\n" % values[3 * i:3 * i + 3] for i in range(n)))
                big.write(struct.pack(f">{3 * n}f", *values))
            for start in range(0, faces, 65536):
                n = min(65536, faces - start)
                records = [struct.unpack_from("<Biii", chunk, 13 * i) for chunk in [f.read(13 * n)] for i in range(n)]
                ascii_file.write("".join("%d %d %d %d\n" % r for r in records))
                big.write(b"".join(struct.pack(">Biii", *r) for r in records))
    with open(mesh, "rb") as source, gzip.open(paths["gzip"] + ".part", "wb", compresslevel=6) as packed:
        shutil.copyfileobj(source, packed, 1 << 20)
    for path in paths.values():
        os.replace(path + ".part", path)
    return paths


def variant_goal(program, mesh, work, folder, runs):
    """Goal 8: plyconv on the sphere's other variants, interleaved round by
    round with plyconv on the binary little-endian file, ctmconv on the
    ASCII file and gzip -dc. Returns (met, report lines)."""
    paths = write_variants(mesh, work)
    for path in [mesh] + list(paths.values()):
        read_through(path)
    plyconv = Plyconv(program)
    programs = [("little-endian", lambda: plyconv.run(mesh, folder))]
    programs += [(name, lambda path=path: plyconv.run(path, folder)) for name, path in paths.items()]
    programs.append(("gzip -dc", lambda: run_measured(["sh", "-c", f"gzip -dc '{paths['gzip']}' > /dev/null"], folder)))
    if shutil.which("ctmconv"):
        programs.append(("ctmconv on ascii", lambda: run_peer(
            ["ctmconv", paths["ascii"], os.path.join(folder, "ctm.stl")], folder, "ctm")))
    times = {}
    for round_number in range(runs):
        turn = round_number % len(programs)
        for name, run in programs[turn:] + programs[:turn]:
            times.setdefault(name, []).append(run())
    same = all(plyconv.digests[path] == plyconv.digests[mesh] for path in paths.values())

    def ratio(mine, theirs):
        return statistics.median(a.seconds / b.seconds for a, b in zip(times[mine], times[theirs]))

    big = ratio("big-endian", "little-endian")
    packed = statistics.median(g.seconds / (d.seconds + l.seconds) for g, d, l in
                               zip(times["gzip"], times["gzip -dc"], times["little-endian"]))
    ascii_ratio = ratio("ascii", "ctmconv on ascii") if "ctmconv on ascii" in times else None
    worst = max(r.peak_kib for name in ("little-endian", "ascii", "big-endian", "gzip") for r in times[name])
    met = (same and big <= 1.15 and packed <= 1.3 and mib(worst) < MEMORY_GOAL_MIB and
           (ascii_ratio is None or ascii_ratio <= ASCII_GOAL))
    lines = [f"ascii / ctmconv on the same file {ascii_ratio:.2f} (goal <= {ASCII_GOAL:.2f})"
             if ascii_ratio is not None
             else "ascii: ctmconv not installed",
             f"big-endian / little-endian {big:.2f} (goal <= 1.15)",
             f"gzip / (gzip -dc + little-endian) {packed:.2f} (goal <= 1.30)",
             f"largest peak {mib(worst):.1f} MiB (goal < {MEMORY_GOAL_MIB:.0f} MiB)",
             "outputs of every variant the little-endian sphere's bytes" if same
             else "OUTPUTS DIFFER from the little-endian sphere's"]
    return met, lines


def formats_goal(program, size, work, runs):
    """Every format at once against the default three on the sphere of
    size faces: the median of the per-round ratios of wall and processor
    time (the two runs alternated), and the peak memory of every choice of
    formats (stl and stla exclusive), each converted once. The goal: all at
    once in at most 1.6 of the three, every peak under 16 MiB."""
    import itertools
    mesh = os.path.join(work, f"sphere-{size}.ply")
    if not os.path.exists(mesh):
        write_sphere(mesh, size)
    read_through(mesh)
    out = os.path.join(work, "formats")
    os.makedirs(out, exist_ok=True)
    every = ["wrl", "iv", "stl", "obj", "x3d", "ply"]

    def convert(formats):
        for name in os.listdir(out):
            os.remove(os.path.join(out, name))
        os.sync()
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", os.path.join(work, "formats-peak"),
                                  program, "--batch", "--formats", formats, mesh, "out"], cwd=out,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            raise RuntimeError(f"--formats {formats} failed on {mesh}")
        with open(os.path.join(work, "formats-peak")) as f:
            peak_kib = int(f.read().split()[-1])
        return wall, usage.ru_utime + usage.ru_stime, peak_kib

    walls, cpus = [], []
    for r in range(runs):
        pair = ["wrl,iv,stl", ",".join(every)]
        got = {f: convert(f) for f in (pair if r % 2 == 0 else pair[::-1])}
        walls.append(got[pair[1]][0] / got[pair[0]][0])
        cpus.append(got[pair[1]][1] / got[pair[0]][1])
    print(f"all formats ({','.join(every)}) / wrl,iv,stl at {size} faces, {runs} rounds: "
          f"wall {statistics.median(walls):.2f}, cpu {statistics.median(cpus):.2f} (goal: at most 1.6)")
    worst = 0
    print(f"peak memory of every choice of formats at {size} faces (goal: under 16 MiB):")
    for count in range(1, len(every) + 1):
        for chosen in itertools.combinations(every, count):
            variants = [chosen] + ([tuple("stla" if f == "stl" else f for f in chosen)] if "stl" in chosen else [])
            for formats in variants:
                peak = convert(",".join(formats))[2]
                worst = max(worst, peak)
                print(f"  {','.join(formats):<28} {mib(peak):5.1f} MiB")
    print(f"largest peak: {mib(worst):.1f} MiB{'' if worst < 16 * 1024 else ' (over the goal)'}")


def build_plyconv():
    build = os.path.join(REPO, "build-perf")
    subprocess.run(["cmake", "-S", REPO, "-B", build, "-DCMAKE_BUILD_TYPE=Release"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j2", "--target", "plyconv", "least_work"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "app", "plyconv")


def goals_text():
    """The goals part of this file's documentation, for --help."""
    start = __doc__.index("Goals checked")
    return __doc__[start:__doc__.index("Usage:")].rstrip()


def mib(kib):
    return kib / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0], epilog=goals_text(),
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--sizes", default="10000,100000,1000000,4000000", help="faces of the spheres")
    parser.add_argument("--runs", type=int, default=3, help="runs of each program per size (median)")
    parser.add_argument("--plyconv", help="the program (default: build-perf/app/plyconv, built when missing)")
    parser.add_argument("--reference", help="an earlier plyconv whose outputs must be the same bytes")
    parser.add_argument("--digests", help="file of output digests per sphere: recorded when new, else checked")
    parser.add_argument("--work", help="folder for meshes and outputs (default: a new temporary folder)")
    parser.add_argument("--no-window", action="store_true", help="skip the window program")
    parser.add_argument("--layout", choices=sorted(LAYOUTS), default="classic",
                        help="vertex layout of the spheres (other than classic: compared with classic, goal 5)")
    parser.add_argument("--face-order", choices=["rings", "shuffled"], default="rings",
                        help="faces of the spheres in the order of their rings, or in a random order")
    parser.add_argument("--no-sample", action="store_true", help="leave out the sample mesh (samples/knot.ply)")
    parser.add_argument("--files", type=int, default=1000,
                        help="copies of the 10000-face sphere for the many-files run (0: none)")
    parser.add_argument("--files-rounds", type=int, default=1, help="rounds of the many-files run (median)")
    parser.add_argument("--no-variants", action="store_true",
                        help="leave out the ASCII, big-endian and gzip spheres (goal 8)")
    parser.add_argument("--commits", default=EARLIER_COMMITS,
                        help="earlier commits built (Release, batch program alone) and timed against this build "
                        "at 1M and 4M faces, goal 10 (default: %(default)s; empty: none)")
    parser.add_argument("--commits-folder", default=os.path.join(REPO, "build-perf-commits"),
                        help="where the earlier commits are exported and built, and found built again "
                        "(default: %(default)s)")
    parser.add_argument("--least-work", help="the yardstick (default: least_work beside the default plyconv, "
                        "built with it)")
    parser.add_argument("--formats-goal", action="store_true",
                        help="only the goal of every format at once, on the largest size (formats_goal)")
    args = parser.parse_args()

    program = args.plyconv or os.path.join(REPO, "build-perf", "app", "plyconv")
    if not os.path.exists(program):
        program = build_plyconv()
    program = os.path.abspath(program)
    if args.formats_goal:
        work = args.work or tempfile.mkdtemp(prefix="plyconv-bench-")
        os.makedirs(work, exist_ok=True)
        return formats_goal(program, max(int(s) for s in args.sizes.split(",")), work, args.runs)
    least_program = args.least_work or os.path.join(REPO, "build-perf", "bench", "least_work")
    if not args.least_work and not os.path.exists(least_program):
        build_plyconv()
    sizes = sorted(int(s) for s in args.sizes.split(","))
    work = args.work or tempfile.mkdtemp(prefix="plyconv-bench-")
    os.makedirs(work, exist_ok=True)
    out = os.path.join(work, "out")
    os.makedirs(out, exist_ok=True)

    plyconv = Plyconv(program)
    layout = args.layout
    classic = Plyconv(program, "plyconv, classic") if layout != "classic" else None
    # The same sphere with --no-colours: the classic sphere's bytes.
    plain = Plyconv(program, "plyconv --no-colours", ["--no-colours"]) if classic else None
    reference = Plyconv(os.path.abspath(args.reference), "reference plyconv") if args.reference else None
    # The yardstick reads the classic layout only.
    least = (LeastWork(os.path.abspath(least_program))
             if layout == "classic" and os.path.exists(least_program) else None)
    # Goal 10 compares bytes with the classic sphere's: classic layout and
    # the rings' order only.
    earlier = (earlier_builds(program, args.commits, args.commits_folder)
               if args.commits and layout == "classic" and args.face_order == "rings" else None)
    vtk_python = find_vtk_python()
    peers = peers_available(vtk_python)
    print(f"plyconv: {program}")
    print(f"peers: {', '.join(name for name, _ in peers) or 'none installed'}"
          f"{'' if vtk_python else ' (python3-vtk9 not installed: no VTK)'}")
    print(f"work folder: {work}; {args.runs} runs each, interleaved")
    shuffled = args.face_order == "shuffled"
    print(f"vertex layout: {layout}{'' if classic is None else ' (plyconv also on the classic layout)'}"
          f"; faces in {'a random order' if shuffled else 'the order of the rings'}\n")

    def sphere(size, layout):
        """The sphere's file, made when it is not there yet; with its vertex
        and face counts when made now."""
        name = f"sphere-{size}" + ("" if layout == "classic" else f"-{layout}") + ("-shuffled" if shuffled else "")
        mesh = os.path.join(work, name + ".ply")
        counts = (write_sphere(mesh, size, layout=layout, shuffled=shuffled) if not os.path.exists(mesh)
                  else (None, None))
        read_through(mesh)  # page cache warm for every program
        return mesh, counts

    # The sample mesh, in the classic layout only, measured like the spheres
    # under the key "knot".
    sample = os.path.join(REPO, "samples", "knot.ply")
    keys = ([] if args.no_sample or classic else ["knot"]) + sizes

    results = {}  # (size, name) -> list of Run
    meshes = {}
    classic_meshes = {}
    for size in keys:
        if size == "knot":
            mesh, (vertices, faces) = sample, (None, None)
            read_through(mesh)
        else:
            mesh, (vertices, faces) = sphere(size, layout)
        meshes[size] = mesh
        programs = [("plyconv (WRL+IV+STL)", plyconv.run)]
        if classic:
            classic_meshes[size], _ = sphere(size, "classic")
            programs.append((classic.name, lambda _, folder, same_sphere=classic_meshes[size]:
                             classic.run(same_sphere, folder)))
            programs.append((plain.name, plain.run))
        if reference:
            # Timed like the others: the earlier build beside this one.
            programs.append((reference.name, reference.run))
        if least:
            programs.append((least.name, least.run))
        if earlier:
            programs += earlier.programs(size)
        programs += peers
        # Each round starts one program further on, so that none always runs
        # right after the same other one (the runs after a large writer, or
        # the first of a round, can be slower however the caches are left).
        for round_number in range(args.runs):
            turn = round_number % len(programs)
            for name, run in programs[turn:] + programs[:turn]:
                results.setdefault((size, name), []).append(run(mesh, out))
        if classic:
            fault = lists_fault(program, mesh, out, classic.digests[classic_meshes[size]], vertices)
            if plain.digests[mesh] != classic.digests[classic_meshes[size]]:
                fault = "with --no-colours, outputs differ from those of the classic layout"
            if fault:
                print(f"FAIL: {size} faces in the {layout} layout: {fault}")
                return 1
        if earlier and earlier.fault(mesh, plyconv.digests[mesh]):
            print(f"FAIL: {size} faces: {earlier.fault(mesh, plyconv.digests[mesh])}")
            return 1
        if least and least.digests[mesh] != plyconv.digests[mesh]:
            print(f"FAIL: the least-work converter's outputs for {size} faces differ from plyconv's")
            return 1
        if reference:
            if reference.digests[mesh] != plyconv.digests[mesh]:
                print(f"FAIL: outputs for {size} faces differ from the reference build")
                return 1
        if args.digests:
            recorded = json.load(open(args.digests)) if os.path.exists(args.digests) else {}
            known = recorded.setdefault(str(size) + ("-shuffled" if shuffled else ""), list(plyconv.digests[mesh]))
            if tuple(known) != plyconv.digests[mesh]:
                print(f"FAIL: outputs for {size} faces differ from those recorded in {args.digests}")
                return 1
            with open(args.digests, "w") as f:
                json.dump(recorded, f, indent=1, sort_keys=True)
        shown = f"{faces} faces, {vertices} vertices" if faces else f"{size} faces"
        what = "the sample, knot.ply" if size == "knot" else f"sphere of {shown}"
        print(f"  done: {what}, {os.path.getsize(mesh) / 1e6:.1f} MB")

    largest = sizes[-1]
    ply = "plyconv (WRL+IV+STL)"

    def median(size, name):
        runs = results.get((size, name))
        return statistics.median(r.seconds for r in runs) if runs else None

    def peak(size, name):
        runs = results.get((size, name))
        return max(r.peak_kib for r in runs) if runs else None

    def paired_ratio(size, name, mine_name=None):
        """plyconv's time (or mine_name's) over the other program's, round by
        round (the two ran one after the other, so that a slow spell of the
        machine slows both), and the median of those ratios."""
        mine, theirs = results.get((size, mine_name or ply)), results.get((size, name))
        if not mine or not theirs:
            return None
        return statistics.median(a.seconds / b.seconds for a, b in zip(mine, theirs))

    print()
    header = f"{'faces':>9}  {'program':<22} {'median s':>9} {'peak MiB':>9} {'plyconv / it':>13}"
    print(header)
    print("-" * len(header))
    for size in keys:
        for name in ([ply] + ([classic.name, plain.name] if classic else []) + ([reference.name] if reference else []) +
                     ([least.name] if least else []) + [n for n, _ in (earlier.programs(size) if earlier else [])] +
                     [n for n, _ in peers]):
            m = median(size, name)
            if m is None:
                continue
            ratio = "" if name == ply else f"{paired_ratio(size, name):13.2f}"
            print(f"{size:>9}  {name:<22} {m:9.2f} {mib(peak(size, name)):9.1f} {ratio:>13}")

    # The I/O floor at the largest size: reading the PLY file from the page
    # cache, writing as many bytes as plyconv's three outputs.
    mesh = meshes[largest]
    start = time.perf_counter()
    read_through(mesh)
    read_seconds = time.perf_counter() - start
    out_bytes = plyconv.output_bytes[mesh]
    os.sync()
    start = time.perf_counter()
    with open(os.path.join(out, "floor.bin"), "wb") as f:
        block = b"\0" * (1 << 20)
        for _ in range(out_bytes >> 20):
            f.write(block)
    write_seconds = time.perf_counter() - start
    os.remove(os.path.join(out, "floor.bin"))
    print(f"\nI/O floor at {largest} faces: reading the PLY file {read_seconds:.2f} s, "
          f"writing {out_bytes / 2**20:.0f} MiB {write_seconds:.2f} s")

    # Goals.
    failed = False
    print("\nGoals")
    # Goal 1: the time over ctmconv's at 1M and 4M faces, each when measured;
    # at the largest size when neither is.
    ctm_goals = {1000000: 0.7, 4000000: 0.5}
    ctm_sizes = [size for size in ctm_goals if size in sizes] or [largest]
    # On a layout with colours and normals, the peers write none of them:
    # plyconv is measured against them with --no-colours (goal 5 weighs the
    # lists).
    against = plain.name if classic else None
    to_ctm = {size: paired_ratio(size, "ctmconv (STL)", against) for size in ctm_sizes}
    to_vtk = paired_ratio(largest, "VTK (STL+IV+WRL)", against)
    if any(ratio is None for ratio in to_ctm.values()):
        print("  1. not measured: ctmconv is not installed (openctm-tools)")
        failed = True
    else:
        ok = all(ratio <= ctm_goals.get(size, 1.0) for size, ratio in to_ctm.items()) and (to_vtk is None or
                                                                                         to_vtk <= 0.1)
        failed |= not ok
        vtk_text = f", plyconv / VTK {to_vtk:.2f} (goal <= 0.10)" if to_vtk else ", VTK not installed"
        ctm_text = ", ".join(f"{size} faces {ratio:.2f} (goal <= {ctm_goals.get(size, 1.0):.2f})"
                             for size, ratio in to_ctm.items())
        print(f"  1. {'met' if ok else 'MISSED'}: plyconv{' --no-colours' if classic else ''} / ctmconv: "
              f"{ctm_text}{vtk_text}")
    worst = max(peak(size, ply) for size in keys)
    ok = mib(worst) < MEMORY_GOAL_MIB
    failed |= not ok
    print(f"  2. {'met' if ok else 'MISSED'}: largest peak {mib(worst):.1f} MiB over all sizes "
          f"(goal < {MEMORY_GOAL_MIB:.0f} MiB)")
    if len(sizes) >= 2:
        small = sizes[-2]
        growth = median(largest, ply) / median(small, ply)
        print(f"  3. time for {largest} faces / time for {small} faces = {growth:.2f} (mesh {largest / small:.1f} x)")
    window_size = max([s for s in sizes if s <= 1000000] or [sizes[0]])
    window = None if args.no_window else window_goal(program, plyconv, meshes[window_size], work, out, args.runs)
    if window is None:
        print("  4. not measured (--no-window, or no Xvfb/xdotool, or the window did not come up)")
    else:
        ratio, converting, seconds, batch, peak_kib, same = window
        ok = same and ratio <= WINDOW_GOAL
        failed |= not ok
        print(f"  4. {'met' if ok else 'MISSED'}: window program / batch at {window_size} faces {ratio:.2f} "
              f"(goal <= {WINDOW_GOAL:.2f}; {args.runs} rounds, each a batch run and then the window's "
              f"conversion, timed from the Return of the second answer to the last output in place: window "
              f"{seconds:.2f} s, batch {batch:.2f} s, medians); counted from the window's first output file "
              f"{converting:.2f}; peak {mib(peak_kib):.1f} MiB; outputs {'the same bytes' if same else 'DIFFERENT'}")
    if classic:
        ratio = paired_ratio(largest, classic.name)
        without = paired_ratio(largest, plain.name)
        ok = ratio <= 1.5
        failed |= not ok
        print(f"  5. {'met' if ok else 'MISSED'}: plyconv on the {layout} layout, its colours and normals "
              f"written / on the classic layout {ratio:.2f} at {largest} faces (goal <= 1.50; with "
              f"--no-colours {ratio / without:.2f}); at every size the classic bytes around the lists, one "
              f"entry per vertex in each, and the classic bytes with --no-colours")
    small = [k for k in keys if k == "knot" or k == 10000]
    if small and any(n == "ctmconv (STL)" for n, _ in peers):
        ratios = {k: paired_ratio(k, "ctmconv (STL)", against) for k in small}
        ok = all(r <= SMALL_GOALS[k] for k, r in ratios.items())
        failed |= not ok
        shown = ", ".join(f"{'the sample' if k == 'knot' else f'{k} faces'} {r:.2f} (goal <= {SMALL_GOALS[k]:.2f})"
                          for k, r in ratios.items())
        print(f"  6. {'met' if ok else 'MISSED'}: small meshes, plyconv{' --no-colours' if classic else ''} / "
              f"ctmconv: {shown}")
    elif small:
        print("  6. not measured: ctmconv is not installed (openctm-tools)")
    if args.files > 0 and shutil.which("ctmconv"):
        many_mesh, _ = sphere(10000, "classic")
        if many_mesh not in plyconv.digests:
            plyconv.run(many_mesh, out)
        many = many_files(program, many_mesh, args.files, work, args.files_rounds, plyconv.digests[many_mesh])
        wall = {name: statistics.median(w for w, _ in runs) for name, runs in many.items()}
        cores = {name: statistics.median(c / w for w, c in runs) for name, runs in many.items()}
        one = wall["plyconv -j 1"] / wall["ctmconv, single runs"]
        two = wall["plyconv -j 2"] / wall["plyconv -j 1"]
        ctm_two = wall["ctmconv, two at a time"] / wall["ctmconv, single runs"]
        busy = cores["plyconv -j 2"]
        ok = one <= 1.2 and busy >= 1.8
        failed |= not ok
        print(f"  7. {'met' if ok else 'MISSED'}: {args.files} files of 10000 faces: ctmconv's single runs "
              f"{wall['ctmconv, single runs']:.1f} s in all; plyconv -j 1 {wall['plyconv -j 1']:.1f} s "
              f"({one:.2f}, goal <= 1.20); -j 2 {wall['plyconv -j 2']:.1f} s with {busy:.2f} cores busy "
              f"(goal >= 1.80), {two:.2f} of -j 1 (ctmconv's runs two at a time: {ctm_two:.2f} of one at a "
              f"time); every output byte for byte a lone run's")
    elif args.files > 0:
        print("  7. not measured: ctmconv is not installed (openctm-tools)")
    if args.no_variants or layout != "classic" or shuffled:
        print("  8. not measured (--no-variants, or a layout or face order other than the classic one)")
    else:
        ok, lines = variant_goal(program, meshes[largest], work, out, args.runs)
        failed |= not ok
        print(f"  8. {'met' if ok else 'MISSED'}: other PLY variants at {largest} faces: " + "; ".join(lines))
    if least:
        ratio = paired_ratio(largest, least.name)
        ok = ratio <= 1.5
        failed |= not ok
        print(f"  9. {'met' if ok else 'MISSED'}: plyconv / the least work {ratio:.2f} at {largest} faces "
              f"(goal <= 1.50); peak {mib(peak(largest, ply)):.1f} MiB against the yardstick's "
              f"{mib(peak(largest, least.name)):.1f} MiB; the same bytes at every size")
    else:
        print("  9. not measured: the yardstick reads the classic layout only, or least_work is not built")
    if earlier and any(size in sizes for size in EARLIER_SIZES):
        ok, parts = earlier.goal(sizes, paired_ratio, ply)
        failed |= not ok
        print(f"  10. {'met' if ok else 'MISSED'}: this build / earlier builds (goal <= {EARLIER_GOAL:.2f} each): "
              + "; ".join(parts) + "; the same bytes")
    else:
        print("  10. not measured (--commits empty or not built, no size of 1M or 4M faces, or a layout or face "
              "order other than the classic one)")
    if reference:
        print(f"  outputs byte for byte the same as those of {args.reference} at every size")
    if args.digests:
        print(f"  outputs byte for byte the same as those recorded in {args.digests} at every size")
    if not args.work:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
