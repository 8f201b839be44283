#!/usr/bin/env python3
"""Writes the image files of the PictureKit tests with OpenCV, and beside each
file OpenCV's own reading of it (cv2.IMREAD_UNCHANGED) as FILE.cvref.

  picture_files.py DIR
"""
import os
import struct
import sys

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing"))
from cv_reference import write_raw  # noqa: E402


def palette_bmp(path, width, height, rng):
    """An 8-bit BMP whose palette holds distinct colours (bottom row first)."""
    palette = rng.integers(0, 256, size=(256, 3), dtype=np.uint8)
    indices = rng.integers(0, 256, size=(height, width), dtype=np.uint8)
    row_bytes = (width + 3) // 4 * 4
    pixels = b"".join(indices[y].tobytes() + b"\0" * (row_bytes - width) for y in range(height - 1, -1, -1))
    table = b"".join(bytes((int(b), int(g), int(r), 0)) for b, g, r in palette)
    offset = 14 + 40 + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    with open(path, "wb") as out:
        out.write(header + info + table + pixels)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(7)

    def u8(*shape):
        return rng.integers(0, 256, size=shape, dtype=np.uint8)

    def u16(*shape):
        return rng.integers(0, 65536, size=shape, dtype=np.uint16)

    files = {
        "rgb8.png": u8(7, 13, 3),
        "rgba8.png": u8(7, 13, 4),
        "grey8.png": u8(7, 13),
        "rgb16.png": u16(5, 11, 3),
        "grey16.png": u16(5, 11),
        "rgba16.png": u16(5, 11, 4),
        "rgb8.bmp": u8(7, 13, 3),
        "rgb8.tif": u8(7, 13, 3),
        "rgb16.tif": u16(5, 11, 3),
        "colour.jpg": u8(9, 17, 3),
        "grey.jpg": u8(9, 17),
        "odd_pair.png": u8(4, 7, 3),
        "pair16.pns.png": u16(5, 12, 3),
    }
    for name, image in files.items():
        if not cv2.imwrite(os.path.join(folder, name), image):
            sys.exit("cannot write " + name)
    palette_bmp(os.path.join(folder, "palette8.bmp"), 9, 5, rng)
    for name in list(files) + ["palette8.bmp"]:
        path = os.path.join(folder, name)
        write_raw(path + ".cvref", cv2.imread(path, cv2.IMREAD_UNCHANGED))


if __name__ == "__main__":
    main()
