#!/usr/bin/env python3
"""Writes small polyhedron files (the surface library's binary format) into a folder:
a unit cube and a regular octahedron, each with its edges and outward unit planes.
Used as the seed corpus of the reader fuzzer."""
import itertools
import math
import struct
import sys
from pathlib import Path


def write(path, vertices, faces):
    planes = []
    for f in faces:
        a, b, c = (vertices[i] for i in f[:3])
        u = [b[k] - a[k] for k in range(3)]
        v = [c[k] - a[k] for k in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = math.sqrt(sum(x * x for x in n))
        n = [x / length for x in n]
        planes.append(n + [-sum(n[k] * a[k] for k in range(3))])
    sides = {}
    for fi, f in enumerate(faces):
        for i in range(3):
            key = tuple(sorted((f[i], f[(i + 1) % 3])))
            sides.setdefault(key, []).append(fi)
    edges = [(fs[0], fs[1], a, b) for (a, b), fs in sorted(sides.items())]
    out = struct.pack('<iii', len(edges), len(faces), len(vertices))
    out += b''.join(struct.pack('<3d', *v) for v in vertices)
    out += b''.join(struct.pack('<4H', *e) for e in edges)
    for f, p in zip(faces, planes):
        out += struct.pack('<i', 3) + struct.pack('<3H', *f) + struct.pack('<4d', *p)
    Path(path).write_bytes(out)


def main():
    folder = Path(sys.argv[1])
    cube = list(itertools.product((0.0, 1.0), repeat=3))
    index = {v: i for i, v in enumerate(cube)}
    quads = []
    for axis in range(3):
        for side in (0.0, 1.0):
            corners = [v for v in cube if v[axis] == side]
            centre = [0.5] * 3
            centre[axis] = side
            normal = [0.0] * 3
            normal[axis] = 1.0 if side else -1.0
            corners.sort(key=lambda v: math.atan2(*(v[k] - centre[k] for k in range(3) if k != axis)))
            quad = [index[v] for v in corners]
            a, b, c = (cube[i] for i in quad[:3])
            turn = [(b[(k + 1) % 3] - a[(k + 1) % 3]) * (c[(k + 2) % 3] - a[(k + 2) % 3]) -
                    (b[(k + 2) % 3] - a[(k + 2) % 3]) * (c[(k + 1) % 3] - a[(k + 1) % 3]) for k in range(3)]
            if sum(turn[k] * normal[k] for k in range(3)) < 0:
                quad.reverse()
            quads.append(quad)
    write(folder / 'cube.poly', cube, [t for q in quads for t in ([q[0], q[1], q[2]], [q[0], q[2], q[3]])])
    octahedron = [(1.0, 0, 0), (-1.0, 0, 0), (0, 1.0, 0), (0, -1.0, 0), (0, 0, 1.0), (0, 0, -1.0)]
    faces = []
    for sx, sy, sz in itertools.product((0, 1), repeat=3):
        f = [sx, 2 + sy, 4 + sz]
        if (sx + sy + sz) % 2:
            f = [f[0], f[2], f[1]]
        faces.append(f)
    write(folder / 'octahedron.poly', octahedron, faces)


if __name__ == '__main__':
    main()
