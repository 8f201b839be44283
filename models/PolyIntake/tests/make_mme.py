#!/usr/bin/env python3
"""Writes MME model files for the tests: make_mme.py OUT SCENARIO [OUT SCENARIO ...].

Layout: the "TITLE 02" header with the directory count, 16-byte directory
entries (offset, -, type, -), then chunks that begin with a "V2" section
table; the content lies in the last section. Little-endian throughout.
"""
import math
import struct
import sys

POLYHEDRON, INCLUSION = 0x3000, 0x3003

# A unit cube of six quadrilateral faces, counter-clockwise seen from outside.
CUBE_VERTICES = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1), (1, 1, 1), (0, 1, 1)]
CUBE_FACES = [[0, 3, 2, 1], [4, 5, 6, 7], [0, 1, 5, 4], [1, 2, 6, 5], [2, 3, 7, 6], [3, 0, 4, 7]]
# A house: a triangle and a pentagon, enough to tell face sizes apart.
TENT_VERTICES = [(0.1, -2, 123456.75), (1, 0, 0), (0, 1, 0), (0, 0, 1), (2, 2, 0)]
TENT_FACES = [[0, 1, 2], [0, 1, 4, 2, 3]]
# A closed cut stone: an octagonal table, eight crown quadrilaterals down to
# the girdle, and eight pavilion triangles meeting at the culet; every face
# counter-clockwise seen from outside.
GEM_VERTICES = [(0.6 * math.cos(i * math.pi / 4), 0.6 * math.sin(i * math.pi / 4), 1.0) for i in range(8)] + \
    [(math.cos(i * math.pi / 4), math.sin(i * math.pi / 4), 0.6) for i in range(8)] + [(0.0, 0.0, -1.0)]
GEM_FACES = [list(range(8))] + [[8 + i, 8 + (i + 1) % 8, (i + 1) % 8, i] for i in range(8)] + \
    [[8 + (i + 1) % 8, 8 + i, 16] for i in range(8)]


def body(vertices, faces):
    parts = [struct.pack("<I", len(vertices))] + [struct.pack("<3d", *v) for v in vertices]
    parts.append(struct.pack("<I", len(faces)))
    parts += [struct.pack("<I", len(f)) + b"".join(struct.pack("<I", i) for i in f) for f in faces]
    return b"".join(parts)


def sections(content, skipped=(), tag=b"V2"):
    lengths = [len(s) for s in skipped] + [len(content)]
    return tag + struct.pack("<h", len(lengths)) + b"".join(struct.pack("<i", n) for n in lengths) + \
        b"".join(skipped) + content


def polyhedron_chunk(vertices, faces, name=b"stone", **kw):
    return sections(body(vertices, faces) + struct.pack("<I", len(name)) + name, **kw)


def inclusion_chunk(name, components, **kw):
    content = struct.pack("<I", len(name)) + name + struct.pack("<I", len(components))
    for kind, payload in components:
        content += struct.pack("<II", kind, len(payload)) + payload
    return sections(content, **kw)


def mme(chunks, count=None):
    """chunks: (type, bytes or an int offset for an entry that points anywhere)."""
    n = len(chunks) if count is None else count
    out = bytearray(b"TITLE 02" + struct.pack("<iI", n, 0))
    data_at = 16 + 16 * len(chunks)
    directory, data = b"", b""
    for kind, chunk in chunks:
        if isinstance(chunk, int):
            offset = chunk
        else:
            offset = data_at + len(data)
            data += chunk
        directory += struct.pack("<iIII", offset, 0, kind, 0)
    return bytes(out) + directory + data


def repeated_faces(vertex_count, face, repeat):
    """A nameless polyhedron of vertex_count vertices at the origin and one face repeated."""
    packed = struct.pack("<I", len(face)) + b"".join(struct.pack("<I", i) for i in face)
    return struct.pack("<I", vertex_count) + bytes(24 * vertex_count) + struct.pack("<I", repeat) + \
        packed * repeat + struct.pack("<I", 0)


def shared_chunk(entries, vertices):
    """entries directory entries that all point at one polyhedron chunk."""
    chunk = polyhedron_chunk([(float(i), 0.0, 0.0) for i in range(vertices)], [[0, 1, 2]])
    entry = struct.pack("<iIII", 16 + 16 * entries, 0, POLYHEDRON, 0)
    return b"TITLE 02" + struct.pack("<iI", entries, 0) + entry * entries + chunk


def backward_section():
    """A stone whose chunk table skips back, by a negative length, to content before the table."""
    content = body(CUBE_VERTICES, CUBE_FACES) + struct.pack("<I", 4) + b"back"
    content_at = 16 + 16
    table_at = content_at + len(content)
    table = b"V2" + struct.pack("<h", 2) + struct.pack("<ii", content_at - (table_at + 12), 0)
    entry = struct.pack("<iIII", table_at, 0, POLYHEDRON, 0)
    return b"TITLE 02" + struct.pack("<iI", 1, 0) + entry + content + table


def size_past_end():
    """A stone, then an inclusion model whose last component gives a size past the end of the file."""
    payload = body(TENT_VERTICES, TENT_FACES)
    content = struct.pack("<I", 1) + b"c" + struct.pack("<I", 1) + struct.pack("<II", 2, len(payload) + 100000) + \
        payload
    return mme([(POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, CUBE_FACES)), (INCLUSION, sections(content))])


def component(vertices, faces, kind=2):
    return (kind, body(vertices, faces))


SCENARIOS = {
    # One stone of a triangle and a pentagon, behind two skipped sections.
    "tent": lambda: mme([(POLYHEDRON, polyhedron_chunk(TENT_VERTICES, TENT_FACES, skipped=[b"x" * 10, b"y" * 20]))]),
    "cube": lambda: mme([(POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, CUBE_FACES))]),
    "gem": lambda: mme([(POLYHEDRON, polyhedron_chunk(GEM_VERTICES, GEM_FACES))]),
    # Two stones and two inclusion models of two polyhedral components each,
    # with a component of another kind and an unknown chunk between them.
    "full": lambda: mme([
        (POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, CUBE_FACES, b"first")),
        (INCLUSION, inclusion_chunk(b"cloud", [component(CUBE_VERTICES, CUBE_FACES), (7, b"skip me"),
                                              component(TENT_VERTICES, TENT_FACES, 3)])),
        (0x1234, b"unknown"),
        (POLYHEDRON, polyhedron_chunk(TENT_VERTICES, TENT_FACES, b"")),
        (INCLUSION, inclusion_chunk(b"feather", [component(TENT_VERTICES, TENT_FACES),
                                                component(CUBE_VERTICES, CUBE_FACES, 3)])),
    ]),
    "inclusions-only": lambda: mme([(INCLUSION, inclusion_chunk(b"c", [component(CUBE_VERTICES, CUBE_FACES)]))]),
    "no-polyhedral-component": lambda: mme([
        (POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, CUBE_FACES)),
        (INCLUSION, inclusion_chunk(b"c", [(5, b"abc")]))]),
    "other-chunks": lambda: mme([(0x2000, b"abc"), (0x3001, b"def")]),
    "no-entries": lambda: mme([(POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, CUBE_FACES))], count=0),
    "short-directory": lambda: mme([(POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, CUBE_FACES))], count=1000),
    "bad-signature": lambda: b"TITLE 03" + mme([(POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, CUBE_FACES))])[8:],
    "bad-stone-among-good": lambda: mme([
        (POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, CUBE_FACES)),
        (POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, CUBE_FACES, tag=b"V3"))]),
    "index-out-of-range": lambda: mme([(POLYHEDRON, polyhedron_chunk(CUBE_VERTICES, [[0, 1, 8]]))]),
    "huge-vertex-count": lambda: mme([(POLYHEDRON, struct.pack("<2sh", b"V2", 1) + struct.pack("<i", 4) +
                                       struct.pack("<I", 0xFFFFFFF0))]),
    "huge-face-count": lambda: mme([(POLYHEDRON, sections(struct.pack("<II", 0, 0x7FFFFFFF)))]),
    "huge-corner-count": lambda: mme([(POLYHEDRON, sections(body(CUBE_VERTICES, []) [:-4] +
                                                            struct.pack("<II", 1, 0xFFFFFFFF)))]),
    "negative-offset": lambda: mme([(POLYHEDRON, -64)]),
    "offset-past-end": lambda: mme([(POLYHEDRON, 1 << 30)]),
    "zero-sections": lambda: mme([(POLYHEDRON, b"V2" + struct.pack("<h", 0) + body(CUBE_VERTICES, CUBE_FACES))]),
    # 20,000 directory entries at one chunk of 40,000 vertices: about 1.3 MB
    # that would ask for 19 GB if every entry were read in full.
    "shared-chunk": lambda: shared_chunk(20000, 40000),
    # Two entries at one chunk: each yields the chunk.
    "shared-twice": lambda: shared_chunk(2, 8),
    # One stone of 12,000,000 faces of one corner each (96 MB).
    "one-corner-faces": lambda: mme([(POLYHEDRON, sections(repeated_faces(1, [0], 12000000)))]),
    # Exactly as many faces as a file may hold over two polyhedra, and one more.
    "faces-at-limit": lambda: mme([(POLYHEDRON, sections(repeated_faces(1, [], 600000))),
                                   (POLYHEDRON, sections(repeated_faces(1, [], 400000)))]),
    "faces-past-limit": lambda: mme([(POLYHEDRON, sections(repeated_faces(1, [], 600000))),
                                     (POLYHEDRON, sections(repeated_faces(1, [], 400001)))]),
    # A wrong tag drops only its model; a short one drops it and all later ones.
    "inclusion-bad-tag": lambda: mme([
        (INCLUSION, inclusion_chunk(b"a", [component(CUBE_VERTICES, CUBE_FACES)], tag=b"X2")),
        (INCLUSION, inclusion_chunk(b"b", [component(TENT_VERTICES, TENT_FACES)]))]),
    # Section lengths are signed: a negative one skips back.
    "backward-section": backward_section,
    # The last component's size may reach past the end of the file.
    "component-size-past-end": size_past_end,
    "inclusion-short": lambda: mme([
        (INCLUSION, inclusion_chunk(b"a", [component(CUBE_VERTICES, CUBE_FACES)])),
        (INCLUSION, inclusion_chunk(b"b", [(2, struct.pack("<I", 0xFFFFFF))] * 2)),
        (INCLUSION, inclusion_chunk(b"c", [component(TENT_VERTICES, TENT_FACES)]))]),
}


def main(args):
    if len(args) < 2 or len(args) % 2:
        sys.exit(__doc__)
    for out, scenario in zip(args[::2], args[1::2]):
        with open(out, "wb") as f:
            f.write(SCENARIOS[scenario]())


if __name__ == "__main__":
    main(sys.argv[1:])
