#!/usr/bin/env python3
"""Makes plyconv's icon, doc/plyconv.png, a picture of the sample knot.

The sample mesh samples/knot.ply is drawn by a small software renderer,
128x128 pixels, RGBA, transparent around the knot.

Nothing else goes into the picture: the knot is read from the PLY file,
turned so that its three lobes face the viewer, projected straight
(orthographic) and filled triangle by triangle with a depth buffer at four
times the size in each direction; every triangle is lit from the upper left
(plus an ambient share) and the 4x4 samples of each pixel are averaged, the
uncovered ones transparent. Only integer and float arithmetic of Python
itself, and zlib, so the same PNG comes out on every run.

    python3 scripts/make_icon.py [MESH.ply [OUTPUT.png]]
"""
import math
import os
import struct
import sys
import zlib

SIZE = 128
SAMPLES = 4  # per pixel, in each direction
MARGIN = 0.06  # of the picture, on every side
TILT = math.radians(28)  # about the x axis, so the tube's depth shows
COLOUR = (224, 122, 38)  # orange
AMBIENT = 0.32
LIGHT = (-0.45, 0.55, 0.70)


def read_ply(path):
    """The vertices and triangles of a binary little-endian PLY file in the
    layout plyconv reads (three float32 per vertex, a count byte and int32
    indices per face)."""
    with open(path, "rb") as f:
        data = f.read()
    end = data.index(b"end_header\n") + len(b"end_header\n")
    vertex_count = face_count = 0
    for line in data[:end].decode("ascii").split("\n"):
        words = line.split()
        if words[:2] == ["element", "vertex"]:
            vertex_count = int(words[2])
        if words[:2] == ["element", "face"]:
            face_count = int(words[2])
    points = [struct.unpack_from("<3f", data, end + 12 * i) for i in range(vertex_count)]
    position = end + 12 * vertex_count
    triangles = []
    for _ in range(face_count):
        corners = data[position]
        indices = struct.unpack_from("<%di" % corners, data, position + 1)
        position += 1 + 4 * corners
        for k in range(1, corners - 1):  # a polygon as a fan
            triangles.append((indices[0], indices[k], indices[k + 1]))
    return points, triangles


def normalized(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def turned(points):
    """Tilted about the x axis; y up, z towards the viewer."""
    c, s = math.cos(TILT), math.sin(TILT)
    return [(x, y * c - z * s, y * s + z * c) for x, y, z in points]


def render(points, triangles):
    """Colour and coverage of every sample: a list of rows of (r, g, b) or
    None."""
    side = SIZE * SAMPLES
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    span = max(max(xs) - min(xs), max(ys) - min(ys))
    scale = side * (1 - 2 * MARGIN) / span
    mid_x, mid_y = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    screen = [(side / 2 + (x - mid_x) * scale, side / 2 - (y - mid_y) * scale, z) for x, y, z in points]
    depth = [[-math.inf] * side for _ in range(side)]
    colour = [[None] * side for _ in range(side)]
    light = normalized(LIGHT)
    for a, b, c in triangles:
        pa, pb, pc = points[a], points[b], points[c]
        u = tuple(pb[k] - pa[k] for k in range(3))
        v = tuple(pc[k] - pa[k] for k in range(3))
        normal = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        if normal[2] <= 0:
            continue  # facing away: the tube is closed, its front hides it
        n = normalized(normal)
        shade = AMBIENT + (1 - AMBIENT) * max(0.0, sum(n[k] * light[k] for k in range(3)))
        rgb = tuple(min(255, round(channel * shade)) for channel in COLOUR)
        (x0, y0, z0), (x1, y1, z1), (x2, y2, z2) = screen[a], screen[b], screen[c]
        area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0)
        if area == 0:
            continue
        left = max(0, math.floor(min(x0, x1, x2)))
        right = min(side - 1, math.ceil(max(x0, x1, x2)))
        top = max(0, math.floor(min(y0, y1, y2)))
        bottom = min(side - 1, math.ceil(max(y0, y1, y2)))
        for py in range(top, bottom + 1):
            sy = py + 0.5
            for px in range(left, right + 1):
                sx = px + 0.5
                w0 = ((x1 - sx) * (y2 - sy) - (x2 - sx) * (y1 - sy)) / area
                w1 = ((x2 - sx) * (y0 - sy) - (x0 - sx) * (y2 - sy)) / area
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * z0 + w1 * z1 + w2 * z2
                if z > depth[py][px]:
                    depth[py][px] = z
                    colour[py][px] = rgb
    return colour


def downsampled(colour):
    """RGBA rows of the picture: each pixel the mean colour of its covered
    samples, its alpha the share of samples covered."""
    rows = []
    count = SAMPLES * SAMPLES
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            covered = [colour[y * SAMPLES + j][x * SAMPLES + i]
                       for j in range(SAMPLES) for i in range(SAMPLES)]
            covered = [c for c in covered if c is not None]
            if not covered:
                row += bytes(4)
                continue
            for k in range(3):
                row.append((sum(c[k] for c in covered) + len(covered) // 2) // len(covered))
            row.append((255 * len(covered) + count // 2) // count)
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    raw = b"".join(b"\0" + row for row in rows)  # filter 0 on every row
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    mesh = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "samples", "knot.ply")
    output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(top, "doc", "plyconv.png")
    points, triangles = read_ply(mesh)
    picture = png(downsampled(render(turned(points), triangles)))
    with open(output, "wb") as f:
        f.write(picture)


if __name__ == "__main__":
    main()
