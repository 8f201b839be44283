#!/usr/bin/python3
"""Writes a grey RGB PNG marked at both ends of its longer side, with
nothing but the standard library (picture tools refuse sides this long):

  make_marked_picture.py PATH WIDTH HEIGHT

The first sixteenth of the longer side holds stripes one pixel wide, across
that side, of red (255, 0, 0) and dark red (150, 0, 0), red first; the last
sixteenth stripes of blue (0, 0, 255) and dark blue (0, 0, 150), blue first;
the rest is grey (128, 128, 128). Shown whole the ends are red and blue;
only at full resolution do the stripes part.
"""
import struct
import sys
import zlib

GREY = bytes((128, 128, 128))
START = (bytes((255, 0, 0)), bytes((150, 0, 0)))
END = (bytes((0, 0, 255)), bytes((0, 0, 150)))


def colour(along, length):
    mark = length // 16
    if along < mark:
        return START[along % 2]
    if along >= length - mark:
        return END[(along - (length - mark)) % 2]
    return GREY


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    wide = width >= height
    packer = zlib.compressobj(1)
    pixels = []
    if wide:
        row = b"\0" + b"".join(colour(x, width) for x in range(width))
        pixels = [packer.compress(row) for _ in range(height)]
    else:
        rows = {}
        for y in range(height):
            c = colour(y, height)
            if c not in rows:
                rows[c] = b"\0" + c * width
            pixels.append(packer.compress(rows[c]))
    pixels.append(packer.flush())
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", b"".join(pixels)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
