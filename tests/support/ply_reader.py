#!/usr/bin/env python3
"""A PLY reader of the tests' own, written apart from the converter's.

It reads the header as declared (elements in any order, scalar and list
properties of every type under both spellings, comment and obj_info lines,
CR LF line ends), then every record of every element in order, in the body
format the header names (binary little- or big-endian, or ascii). The mesh
is the vertex element's x, y and z and the face element's vertex_indices (or
vertex_index) list; its colours are the red, green and blue of the vertices,
or of the faces where the vertices have none, and its normals the vertices'
nx, ny and nz (each only where the element has all three).

What it works out, from the declared values in double precision:
  triangles  every face of n >= 3 corners counts n - 2 (a fan from its first
             corner: corners 1, k, k + 1); faces of fewer corners count none
  bbox       the least and greatest x, y and z over the corners of those
             triangles
  area       the sum of the triangles' areas
  volume     the signed volume they enclose (positive when they run
             counter-clockwise seen from outside)
  colours    each as three fractions from 0 to 1: a whole number divided by
             the largest value of an unsigned number of its size (255 for
             one byte), a floating-point number as it is; then held to 0..1
             (not a number: 0)
  normals    as declared (not a finite number: 0)

    ply_reader.py FILE          prints the figures, then the vertices and faces

Output, one item a line ("%r" floats, so that they read back exactly):
  triangles N
  bbox MINX MINY MINZ MAXX MAXY MAXZ
  area A
  volume V
  vertices N        then N lines "x y z"
  faces M           then M lines of corner indices
  colours KIND N    KIND vertex, face or none; then N lines "r g b"
  normals N         then N lines "nx ny nz" (N is 0 without normals)
"""

import math
import struct
import sys

# Type name -> struct code. Both spellings of each type.
TYPES = {
    "char": "b", "int8": "b", "uchar": "B", "uint8": "B",
    "short": "h", "int16": "h", "ushort": "H", "uint16": "H",
    "int": "i", "int32": "i", "uint": "I", "uint32": "I",
    "float": "f", "float32": "f", "double": "d", "float64": "d",
}
INDEX_LISTS = ("vertex_indices", "vertex_index")
COLOURS = ("red", "green", "blue")
NORMALS = ("nx", "ny", "nz")


class PlyError(Exception):
    pass


class Element:
    def __init__(self, name, count):
        self.name = name
        self.count = count
        self.properties = []  # (name, type code, count type code or None)


def read_header(data):
    """The format word and the elements; the offset of the body."""
    lines = []
    offset = 0
    while True:
        end = data.find(b"\n", offset)
        if end < 0:
            raise PlyError("no end_header line")
        line = data[offset:end].decode("ascii").rstrip("\r")
        offset = end + 1
        if line.strip() == "end_header":
            break
        lines.append(line)
    if lines[0] != "ply":
        raise PlyError("not a PLY header")
    fmt = None
    elements = []
    for line in lines[1:]:
        words = line.split()
        if not words or words[0] in ("comment", "obj_info"):
            continue
        if words[0] == "format":
            fmt = words[1]
        elif words[0] == "element":
            elements.append(Element(words[1], int(words[2])))
        elif words[0] == "property" and words[1] == "list":
            elements[-1].properties.append((words[4], TYPES[words[3]], TYPES[words[2]]))
        elif words[0] == "property":
            elements[-1].properties.append((words[2], TYPES[words[1]], None))
        else:
            raise PlyError(f"header line not understood: {line!r}")
    if fmt not in ("binary_little_endian", "binary_big_endian", "ascii"):
        raise PlyError(f"format not understood: {fmt}")
    return fmt, elements, offset


class BinaryBody:
    def __init__(self, data, offset, order):
        self.data = data
        self.offset = offset
        self.order = order

    def value(self, code):
        item = struct.Struct(self.order + code)
        if self.offset + item.size > len(self.data):
            raise PlyError("body ends early")
        (value,) = item.unpack_from(self.data, self.offset)
        self.offset += item.size
        return value


class AsciiBody:
    def __init__(self, data, offset):
        self.words = iter(data[offset:].split())

    def value(self, code):
        word = next(self.words, None)
        if word is None:
            raise PlyError("body ends early")
        return float(word) if code in "fd" else int(word)


def colour(value, code):
    """A colour component as a fraction from 0 to 1."""
    if code not in "fd":
        value = value / (2 ** (8 * struct.calcsize(code)) - 1)
    if math.isnan(value):
        return 0.0
    return min(max(float(value), 0.0), 1.0)


def normal(value):
    value = float(value)
    return value if math.isfinite(value) else 0.0


def scalars(element, names):
    """The type codes of the named scalar properties of an element, or None
    when it lacks one of them."""
    codes = {name: code for name, code, count_code in element.properties if count_code is None}
    return [codes[name] for name in names] if all(name in codes for name in names) else None


def read_ply(path):
    """The vertex positions [(x, y, z)] and faces [[index, ...]], and the
    mesh's colours ("vertex", "face" or "none", [(r, g, b)]) and normals
    [(nx, ny, nz)]."""
    with open(path, "rb") as f:
        data = f.read()
    fmt, elements, offset = read_header(data)
    if fmt == "ascii":
        body = AsciiBody(data, offset)
    else:
        body = BinaryBody(data, offset, "<" if fmt == "binary_little_endian" else ">")
    vertices, faces = [], []
    by_name = {element.name: element for element in elements}
    vertex_colours = scalars(by_name["vertex"], COLOURS) if "vertex" in by_name else None
    face_colours = scalars(by_name["face"], COLOURS) if "face" in by_name and not vertex_colours else None
    normal_codes = scalars(by_name["vertex"], NORMALS) if "vertex" in by_name else None
    colours, normals = [], []
    for element in elements:
        names = [p[0] for p in element.properties]
        for _ in range(element.count):
            record = {}
            for name, code, count_code in element.properties:
                if count_code is None:
                    record[name] = body.value(code)
                else:
                    record[name] = [body.value(code) for _ in range(body.value(count_code))]
            if element.name == "vertex":
                vertices.append(tuple(float(record[axis]) for axis in "xyz"))
                if vertex_colours:
                    colours.append(tuple(colour(record[n], c) for n, c in zip(COLOURS, vertex_colours)))
                if normal_codes:
                    normals.append(tuple(normal(record[n]) for n in NORMALS))
            elif element.name == "face":
                if face_colours:
                    colours.append(tuple(colour(record[n], c) for n, c in zip(COLOURS, face_colours)))
                indices = next((record[n] for n in INDEX_LISTS if n in names), None)
                if indices is None:
                    raise PlyError("face element without a vertex index list")
                faces.append(indices)
    kind = "vertex" if vertex_colours else "face" if face_colours else "none"
    return vertices, faces, (kind, colours), normals


def fan(faces):
    return [(f[0], f[k], f[k + 1]) for f in faces for k in range(1, len(f) - 1)]


def figures(vertices, faces):
    triangles = fan(faces)
    corners = [vertices[i] for t in triangles for i in t]
    low = [min(c[axis] for c in corners) for axis in range(3)] if corners else [0.0] * 3
    high = [max(c[axis] for c in corners) for axis in range(3)] if corners else [0.0] * 3
    area = volume = 0.0
    for a, b, c in triangles:
        p, q, r = vertices[a], vertices[b], vertices[c]
        u = [q[i] - p[i] for i in range(3)]
        v = [r[i] - p[i] for i in range(3)]
        n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        area += (n[0] ** 2 + n[1] ** 2 + n[2] ** 2) ** 0.5 / 2
        volume += (p[0] * (q[1] * r[2] - q[2] * r[1]) - p[1] * (q[0] * r[2] - q[2] * r[0]) +
                   p[2] * (q[0] * r[1] - q[1] * r[0])) / 6
    return len(triangles), low + high, area, volume


def main(argv):
    if len(argv) != 2:
        print("usage: ply_reader.py FILE", file=sys.stderr)
        return 64
    try:
        vertices, faces, (kind, colours), normals = read_ply(argv[1])
    except (PlyError, KeyError, IndexError, ValueError, OSError) as error:
        print(f"ply_reader: {argv[1]}: {error}", file=sys.stderr)
        return 1
    triangles, box, area, volume = figures(vertices, faces)
    lines = [f"triangles {triangles}", "bbox " + " ".join(repr(v) for v in box), f"area {area!r}",
             f"volume {volume!r}", f"vertices {len(vertices)}"]
    lines += [" ".join(repr(c) for c in v) for v in vertices]
    lines.append(f"faces {len(faces)}")
    lines += [" ".join(str(i) for i in f) for f in faces]
    lines.append(f"colours {kind} {len(colours)}")
    lines += [" ".join(repr(c) for c in rgb) for rgb in colours]
    lines.append(f"normals {len(normals)}")
    lines += [" ".join(repr(c) for c in n) for n in normals]
    sys.stdout.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
