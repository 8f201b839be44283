#!/usr/bin/env python3
"""Makes "exd1" blocks with struct.pack, independently of the library, and
checks blocks that the library wrote.

    exd1_blocks.py make DIR     one file per case, named <case>.exd1
    exd1_blocks.py check FILE   FILE must be the block of the 'written' case
"""
import os
import struct
import sys

MAGIC = b"exd1"


def block(entries, version=1, count=None, total=None, magic=MAGIC, layout=None):
    """entries: (id, type, data bytes). layout: optional explicit
    (id, type, size, offset) table, data bytes then follow as given."""
    n = len(entries) if count is None else count
    table = b""
    data = b""
    offset = 16 + 16 * len(entries)
    for ident, kind, payload in entries:
        table += struct.pack("<IIII", ident, kind, len(payload), offset)
        data += payload
        offset += len(payload)
    if layout is not None:
        table = b"".join(struct.pack("<IIII", *e) for e in layout)
    body = struct.pack("<4sII", magic, n, version) + table + data
    size = len(body) + 4 if total is None else total
    return struct.pack("<I", size) + body


VALID = [
    (1, 1, struct.pack("<i", -42)),
    (2, 2, struct.pack("<i", 7)),
    (3, 3, struct.pack("<f", 1.5)),
    (4, 4, struct.pack("<d", 0.1)),
    (5, 5, b"R&D <stone>\0"),
    (6, 6, bytes(range(24))),
    (7, 7, struct.pack("<8d", *[float(i) for i in range(8)])),
    (9, 9, bytes(range(100, 116))),
    (10, 0, b"\x00\xff\x10"),
    (11, 8, b"\x01\x02"),
]


def cases():
    c = {}
    c["valid"] = block(VALID)
    c["version_7"] = block(VALID[:2], version=7)
    c["duplicate_id"] = block([(7, 1, struct.pack("<i", 1)), (7, 1, struct.pack("<i", 2))])
    # Data placed anywhere inside the block is fine: both entries share bytes.
    shared = struct.pack("<i", 99)
    c["shared_data"] = block([], count=2, layout=[(1, 1, 4, 48), (2, 2, 4, 48)]) + shared
    c["shared_data"] = struct.pack("<I", 52) + c["shared_data"][4:]
    c["empty"] = block([])
    # Refused blocks.
    c["bad_short"] = struct.pack("<I4sI", 12, MAGIC, 0)
    c["bad_size_field"] = block(VALID[:1], total=99)
    c["bad_magic"] = block(VALID[:1], magic=b"exd2")
    c["bad_table"] = block(VALID[:1], count=5)
    c["bad_huge_count"] = block([], count=0xFFFFFFFF)
    c["bad_zero_size"] = block([(1, 1, b"")])
    c["bad_past_end"] = block([(1, 1, struct.pack("<i", 1))], layout=[(1, 1, 4, 33)])
    c["bad_offset_wrap"] = block([(1, 0, b"abcd")], layout=[(1, 0, 8, 0xFFFFFFFC)])
    # Accepted, but their getters must not read past the entry.
    c["short_int"] = block([(1, 1, b"\x01\x02"), (2, 4, b"\x00" * 4), (3, 7, b"\x00" * 10)])
    c["unterminated"] = block([(5, 5, b"abc")])
    return c


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "make":
        for name, data in cases().items():
            with open(os.path.join(sys.argv[2], name + ".exd1"), "wb") as f:
                f.write(data)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "check":
        data = open(sys.argv[2], "rb").read()
        total, magic, count, version = struct.unpack_from("<I4sII", data, 0)
        assert (total, magic, count, version) == (len(data), MAGIC, 3, 1), (total, magic, count, version)
        entries = [struct.unpack_from("<IIII", data, 16 + 16 * i) for i in range(count)]
        got = [(i, t, data[o:o + s]) for i, t, s, o in entries]
        expected = [(2, 2, struct.pack("<i", 7)), (3, 4, struct.pack("<d", 2.5)), (8, 5, b"gem\0")]
        assert got == expected, got
        offsets = [e[3] for e in entries]
        assert offsets == [64, 68, 76], offsets
        print("ok")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main())
