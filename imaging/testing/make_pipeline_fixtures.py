#!/usr/bin/env python3
"""Writes the pictures the image pipeline controls' tests open, into the
folder given: a 16-bit grey image sequence "raw/stone_0001.png" ... (a ramp
over the full 16-bit range, shifted a little from frame to frame) and an
8-bit side-by-side stereo picture "stereo.pns" whose left half is a ramp from
0 to 255 across and whose right half is a flat grey of 128. Plain python: the
PNG writer is a few lines of zlib."""
import os
import struct
import sys
import zlib


def png(path, width, height, bit_depth, colour_type, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) +
                  chunk(b"IEND", b""))


def main(folder):
    raw = os.path.join(folder, "raw")
    os.makedirs(raw, exist_ok=True)
    width, height = 160, 120
    for frame in range(1, 5):
        row = b"".join(struct.pack(">H", (x * 65535 // (width - 1) + frame * 97) % 65536) for x in range(width))
        png(os.path.join(raw, "stone_%04d.png" % frame), width, height, 16, 0, [row] * height)

    half = 200
    left = bytes(x * 255 // (half - 1) for x in range(half))
    right = bytes([128]) * half
    row = b"".join(bytes([v, v, v]) for v in left + right)
    png(os.path.join(folder, "stereo.pns"), 2 * half, 100, 8, 2, [row] * 100)


if __name__ == "__main__":
    main(sys.argv[1])
