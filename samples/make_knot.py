#!/usr/bin/env python3
"""Makes knot.ply: a trefoil knot as a closed tube, in the binary PLY layout
plyconv reads.

The knot is the (2,3) torus knot on a torus of radii 20 and 10; the tube
around it has radius 3.5 and is built of 128 rings of 12 vertices. Every
ring is joined to the next one by 24 triangles, the last ring to the first,
so the surface is closed: 1536 vertices, 3072 faces, each face
counter-clockwise seen from outside. Coordinates are rounded to four
decimals (what the VRML and Inventor lists keep) so that the file comes out
the same on every machine.

    python3 make_knot.py [OUTPUT]      (default: knot.ply beside this script)
"""
import math
import os
import struct
import sys

TORUS_RADIUS = 20.0
KNOT_RADIUS = 10.0
TUBE_RADIUS = 3.5
TURNS_AROUND, TURNS_THROUGH = 2, 3
RINGS = 128
RING_VERTICES = 12


def knot_point(t):
    """The point of the knot and the unit vector from the torus's core
    circle to it, at parameter t (0 to 2 pi)."""
    around, through = TURNS_AROUND * t, TURNS_THROUGH * t
    out = (math.cos(through) * math.cos(around), math.cos(through) * math.sin(around), math.sin(through))
    core = (TORUS_RADIUS * math.cos(around), TORUS_RADIUS * math.sin(around), 0.0)
    return tuple(core[k] + KNOT_RADIUS * out[k] for k in range(3)), out


def normalized(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def vertices():
    """Ring by ring. The ring's plane is spanned by the vector from the core
    circle (always square to the knot's direction) and the direction times
    that vector, so the rings need no twist to close up."""
    points = []
    step = 1e-6
    for i in range(RINGS):
        t = 2 * math.pi * i / RINGS
        centre, outward = knot_point(t)
        ahead, _ = knot_point(t + step)
        behind, _ = knot_point(t - step)
        tangent = normalized(tuple(ahead[k] - behind[k] for k in range(3)))
        side = cross(tangent, outward)
        for j in range(RING_VERTICES):
            s = 2 * math.pi * j / RING_VERTICES
            points.append(tuple(
                round(centre[k] + TUBE_RADIUS * (math.cos(s) * outward[k] + math.sin(s) * side[k]), 4)
                for k in range(3)))
    return points


def faces():
    """Two triangles per quad between ring i and ring i+1."""
    result = []
    for i in range(RINGS):
        for j in range(RING_VERTICES):
            a = i * RING_VERTICES + j
            b = ((i + 1) % RINGS) * RING_VERTICES + j
            c = ((i + 1) % RINGS) * RING_VERTICES + (j + 1) % RING_VERTICES
            d = i * RING_VERTICES + (j + 1) % RING_VERTICES
            result.append((a, c, b))
            result.append((a, d, c))
    return result


def signed_volume(points, triangles):
    total = 0.0
    for a, b, c in triangles:
        total += sum(points[a][k] * cross(points[b], points[c])[k] for k in range(3)) / 6
    return total


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "knot.ply")
    points, triangles = vertices(), faces()
    # Faces run counter-clockwise seen from outside: the volume is positive.
    assert signed_volume(points, triangles) > 0
    header = "\n".join([
        "ply",
        "format binary_little_endian 1.0",
        "comment trefoil knot tube made by make_knot.py",
        "element vertex %d" % len(points),
        "property float x",
        "property float y",
        "property float z",
        "element face %d" % len(triangles),
        "property list uchar int vertex_indices",
        "end_header",
    ]) + "\n"
    with open(output, "wb") as f:
        f.write(header.encode("ascii"))
        for p in points:
            f.write(struct.pack("<3f", *p))
        for t in triangles:
            f.write(struct.pack("<B3i", 3, *t))


if __name__ == "__main__":
    main()
