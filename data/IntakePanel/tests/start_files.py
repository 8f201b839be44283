#!/usr/bin/python3
"""Writes the files of the File menu's tests that no picture tool writes
small enough, with nothing but the standard library.

  start_files.py tiff PATH WIDTH HEIGHT BITS   a uniform RGB TIFF of 8 or 16 bits, deflated:
                                              every strip is the same bytes, so a picture of
                                              8192 x 8192 pixels takes a few kilobytes
  start_files.py dng PATH WIDTH HEIGHT         a camera raw DNG of 16-bit samples behind a
                                              colour filter array, uncompressed
  start_files.py png PATH WIDTH HEIGHT         a small grey PNG
  start_files.py flm PATH WIDTH HEIGHT FRAMES  an FLM frame file of raw colour frames
  start_files.py claim PATH WIDTH HEIGHT       a TIFF of one strip of a few bytes whose
                                              directory claims WIDTH x HEIGHT pixels
  start_files.py pad FROM PATH KIND BYTES      the JPEG or PNG FROM with BYTES of padding
                                              before its size or its pixels: KIND "app"
                                              (APP segments after a JPEG's start), "zeros"
                                              (zeros there) or "chunks" (private chunks
                                              after a PNG's image header)
  start_files.py project PATH NAME ENTRIES     a project file of ENTRIES items, each of the
                                              data file NAME beside it (with a %-number
                                              in NAME, item i's file is NAME % i), as the
                                              program writes one
"""
import json
import struct
import sys
import zlib

SHORT, LONG, BYTE, ASCII, SRATIONAL = 3, 4, 1, 2, 10
SIZES = {BYTE: 1, ASCII: 1, SHORT: 2, LONG: 4, SRATIONAL: 8}


def tiff(entries, blobs):
    """A little-endian TIFF of one directory. `entries` are (tag, type,
    values), the values a list (bytes for ASCII and BYTE, pairs for
    SRATIONAL); `blobs` are the bytes the strips lie in, placed after the
    header: a value -1 - i stands for the place of blob i."""
    data = b"".join(blobs)
    starts, at = [], 8
    for blob in blobs:
        starts.append(at)
        at += len(blob)
    directory_at = 8 + len(data)
    directory_at += directory_at % 2
    count = len(entries)
    extra_at = directory_at + 2 + 12 * count + 4
    directory, extra = struct.pack("<H", count), b""
    for tag, kind, values in sorted(entries, key=lambda entry: entry[0]):
        if kind in (BYTE, ASCII):
            payload = bytes(values)
            n = len(payload)
        elif kind == SRATIONAL:
            payload = b"".join(struct.pack("<ii", num, den) for num, den in values)
            n = len(values)
        else:
            values = [starts[-1 - v] if v < 0 else v for v in values]
            payload = struct.pack("<%d%s" % (len(values), "H" if kind == SHORT else "I"), *values)
            n = len(values)
        if len(payload) <= 4:
            field = payload + b"\0" * (4 - len(payload))
        else:
            field = struct.pack("<I", extra_at + len(extra))
            extra += payload + b"\0" * (len(payload) % 2)
        directory += struct.pack("<HHI", tag, kind, n) + field
    directory += struct.pack("<I", 0)
    padding = b"\0" * (directory_at - 8 - len(data))
    return b"II*\0" + struct.pack("<I", directory_at) + data + padding + directory + extra


def uniform_tiff(path, width, height, bits):
    sample = 2 if bits == 16 else 1
    rows = max(1, min(height, (1 << 20) // (width * 3 * sample)))
    full = zlib.compress(b"\x80" * (width * 3 * sample * rows), 9)
    last_rows = height % rows
    last = zlib.compress(b"\x80" * (width * 3 * sample * last_rows), 9) if last_rows else None
    strips = height // rows
    offsets = [-1] * strips + ([-2] if last else [])
    counts = [len(full)] * strips + ([len(last)] if last else [])
    entries = [(256, LONG, [width]), (257, LONG, [height]), (258, SHORT, [bits] * 3), (259, SHORT, [8]),
               (262, SHORT, [2]), (273, LONG, offsets), (277, SHORT, [3]), (278, LONG, [rows]),
               (279, LONG, counts), (284, SHORT, [1])]
    with open(path, "wb") as out:
        out.write(tiff(entries, [full] + ([last] if last else [])))


def dng(path, width, height):
    pixels = struct.pack("<%dH" % (width * height), *([0x4000] * (width * height)))
    entries = [(254, LONG, [0]), (256, LONG, [width]), (257, LONG, [height]), (258, SHORT, [16]), (259, SHORT, [1]),
               (262, SHORT, [32803]), (271, ASCII, b"FacetDesk\0"), (272, ASCII, b"Test\0"), (273, LONG, [-1]),
               (274, SHORT, [1]), (277, SHORT, [1]), (278, LONG, [height]), (279, LONG, [len(pixels)]),
               (284, SHORT, [1]), (33421, SHORT, [2, 2]), (33422, BYTE, [0, 1, 1, 2]), (50706, BYTE, [1, 4, 0, 0]),
               (50708, ASCII, b"FacetDesk Test\0"),
               (50721, SRATIONAL, [(1, 1), (0, 1), (0, 1), (0, 1), (1, 1), (0, 1), (0, 1), (0, 1), (1, 1)]),
               (50778, SHORT, [21])]
    with open(path, "wb") as out:
        out.write(tiff(entries, [pixels]))


def png(path, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + bytes([(x * 255) // max(width - 1, 1) for x in range(width)]) for _ in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def flm(path, width, height, frames):
    with open(path, "wb") as out:
        out.write(struct.pack("<4I", 1, frames, width, height))
        for i in range(frames):
            out.write(bytes([(i * 40) % 256, 128, 64]) * (width * height))


def claim(path, width, height):
    strip = zlib.compress(b"\x80" * 3, 9)
    entries = [(256, LONG, [width]), (257, LONG, [height]), (258, SHORT, [8] * 3), (259, SHORT, [8]),
               (262, SHORT, [2]), (273, LONG, [-1]), (277, SHORT, [3]), (278, LONG, [height]),
               (279, LONG, [len(strip)]), (284, SHORT, [1])]
    with open(path, "wb") as out:
        out.write(tiff(entries, [strip]))


def pad(source, path, kind, size):
    data = open(source, "rb").read()
    if kind == "chunks":
        body = b"\0" * 65536
        chunk = struct.pack(">I", len(body)) + b"prVt" + body + struct.pack(">I", zlib.crc32(b"prVt" + body))
        padding = chunk * (size // len(chunk) + 1)
        data = data[:33] + padding + data[33:]
    elif kind == "app":
        body = b"\0" * 65533
        segment = b"\xff\xe9" + struct.pack(">H", len(body) + 2) + body
        data = data[:2] + segment * (size // len(segment) + 1) + data[2:]
    else:
        data = data[:2] + b"\0" * size + data[2:]
    with open(path, "wb") as out:
        out.write(data)


def project(path, name, entries):
    collection = {"serid": "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0", "Values": []}
    items = [{"serid": "com.velquor.vk.CDataProxyFormat/1.0", "name": "p%d" % i, "id": i, "multipleFiles": False,
              "path": name % i if "%" in name else name} for i in range(entries)]
    document = {"FormatVer": "1.0", "Data": {"data": {"serid": "com.velquor.vk.CCaseFileFormat/1.0", "name": "Items",
                                                       "data": items, "folders": collection, "links": collection}}}
    with open(path, "w") as out:
        json.dump(document, out)


def main():
    kind = sys.argv[1]
    if kind == "pad":
        pad(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]))
        return
    if kind == "project":
        project(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        return
    path, numbers = sys.argv[2], [int(a) for a in sys.argv[3:]]
    {"tiff": uniform_tiff, "dng": dng, "png": png, "flm": flm, "claim": claim}[kind](path, *numbers)


if __name__ == "__main__":
    main()
