#!/usr/bin/env python3
"""Writes a PLY grid for the tests: N x N vertices (x, y, (x * y) mod 7) and two
triangles a cell, binary little-endian, in the classic layout.

    grid_mesh.py N OUT.ply
"""
import struct
import sys


def main():
    n, name = int(sys.argv[1]), sys.argv[2]
    with open(name, "wb") as f:
        f.write(b"ply\nformat binary_little_endian 1.0\ncomment grid\nelement vertex %d\nproperty float x\n"
                b"property float y\nproperty float z\nelement face %d\nproperty list uchar int vertex_indices\n"
                b"end_header\n" % (n * n, 2 * (n - 1) * (n - 1)))
        f.write(b"".join(struct.pack("<3f", x, y, (x * y) % 7) for y in range(n) for x in range(n)))
        f.write(b"".join(struct.pack("<B3i", 3, y * n + x, y * n + x + 1, y * n + x + n + 1) +
                         struct.pack("<B3i", 3, y * n + x, y * n + x + n + 1, y * n + x + n)
                         for y in range(n - 1) for x in range(n - 1)))


if __name__ == "__main__":
    main()
