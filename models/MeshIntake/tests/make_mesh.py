#!/usr/bin/env python3
"""Writes one solid as another program would: make_mesh.py KIND:PATH ...

KIND is obj (Wavefront OBJ: shared vertices, triangular faces), stl (ASCII
STL) or binstl (binary STL). Every file holds the same triangles in the same
coordinates, so a reader that turns one format against another shows it.

Hostile STL files as they reach the program: onecornerstl (ASCII, 30,000
facets that each name one vertex, 1.8 MB), nanstl (ASCII, the solid with
"nan" for every coordinate) and hugestl (binary, a valid soup of 2,000,000
triangles, 100 MB).
"make_mesh.py --triangles" prints the triangles instead, one per line as the
nine coordinates of its corners.

The solid is a slanted wedge that no quarter turn maps onto itself: it is
longest along x, middling along y and flat along z, and not centred.
"""
import struct
import sys

VERTICES = [
    (0.5, 1.0, 1.0), (2.5, 1.0, 1.0), (2.5, 2.0, 1.0), (0.5, 2.0, 1.0),  # bottom, z = 1
    (0.5, 1.0, 1.5), (2.5, 1.0, 1.25), (2.5, 2.0, 1.25), (0.5, 2.0, 1.5),  # top, slanted
]
# Counter-clockwise seen from outside.
QUADS = [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]]
TRIANGLES = [t for q in QUADS for t in ([q[0], q[1], q[2]], [q[0], q[2], q[3]])]


def normal(tri):
    a, b, c = (VERTICES[i] for i in tri)
    u = [b[k] - a[k] for k in range(3)]
    v = [c[k] - a[k] for k in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    length = sum(x * x for x in n) ** 0.5
    return [x / length for x in n]


def write_obj(path):
    with open(path, "w") as out:
        out.write("# written by make_mesh.py\n")
        for v in VERTICES:
            out.write("v %g %g %g\n" % v)
        for t in TRIANGLES:
            out.write("f %s\n" % " ".join(str(i + 1) for i in t))


def write_stl(path, name="wedge", corner=lambda i: "%g %g %g" % VERTICES[i]):
    with open(path, "w") as out:
        out.write("solid %s\n" % name)
        for t in TRIANGLES:
            out.write("  facet normal %g %g %g\n    outer loop\n" % tuple(normal(t)))
            for i in t:
                out.write("      vertex %s\n" % corner(i))
            out.write("    endloop\n  endfacet\n")
        out.write("endsolid %s\n" % name)


def write_binary_stl(path):
    with open(path, "wb") as out:
        out.write(b"binary wedge".ljust(80, b" "))
        out.write(struct.pack("<I", len(TRIANGLES)))
        for t in TRIANGLES:
            corners = [c for i in t for c in VERTICES[i]]
            out.write(struct.pack("<12fH", *(normal(t) + corners), 0))


def write_one_corner_stl(path):
    with open(path, "w") as out:
        out.write("solid corners\n")
        for i in range(30000):
            out.write("facet normal 0 0 1\nouter loop\nvertex %d 0 0\nendloop\nendfacet\n" % (i % 7))
        out.write("endsolid corners\n")


def write_nan_stl(path):
    write_stl(path, "nan", lambda i: "nan nan nan")


def write_huge_stl(path):
    count = 2000000
    facet = struct.Struct("<12fH")
    with open(path, "wb") as out:
        out.write(b"huge soup".ljust(80, b" "))
        out.write(struct.pack("<I", count))
        # A strip of separate triangles: no two share a corner.
        rows = []
        for i in range(count):
            x = float(i % 1000)
            y = float(i // 1000)
            rows.append(facet.pack(0, 0, 1, x, y, 0, x + 0.5, y, 0, x, y + 0.5, 0, 0))
            if len(rows) == 100000:
                out.write(b"".join(rows))
                rows = []
        out.write(b"".join(rows))


def main(args):
    if args == ["--triangles"]:
        for t in TRIANGLES:
            print(" ".join("%g" % c for i in t for c in VERTICES[i]))
        return 0
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    writers = {"obj": write_obj, "stl": write_stl, "binstl": write_binary_stl, "onecornerstl": write_one_corner_stl,
               "nanstl": write_nan_stl, "hugestl": write_huge_stl}
    for arg in args:
        kind, _, path = arg.partition(":")
        if kind not in writers or not path:
            print("make_mesh.py: not KIND:PATH with a KIND of " + ", ".join(writers) + ": " + arg, file=sys.stderr)
            return 2
        writers[kind](path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
