#!/usr/bin/env python3
"""Independent pixel reference for the image tests: OpenCV reads and writes.

  decode FILE OUT        cv2.imread(FILE, IMREAD_UNCHANGED) -> OUT (raw)
  encode RAW FILE        raw picture -> cv2.imwrite(FILE)

Raw files: one text line "width height channels bytesPerSample" and then the
samples, rows top first, channels in OpenCV's order (blue first), little
endian.
"""
import sys

import cv2
import numpy as np


def write_raw(path, image):
    if image.ndim == 2:
        image = image[:, :, None]
    h, w, c = image.shape
    with open(path, "wb") as out:
        out.write(f"{w} {h} {c} {image.dtype.itemsize}\n".encode())
        out.write(np.ascontiguousarray(image).astype(image.dtype.newbyteorder("<")).tobytes())


def read_raw(path):
    with open(path, "rb") as src:
        w, h, c, b = (int(v) for v in src.readline().split())
        dtype = np.uint8 if b == 1 else np.dtype("<u2")
        image = np.frombuffer(src.read(), dtype=dtype).reshape(h, w, c)
    return image[:, :, 0] if c == 1 else image


def main():
    if sys.argv[1] == "decode":
        image = cv2.imread(sys.argv[2], cv2.IMREAD_UNCHANGED)
        if image is None:
            sys.exit(2)
        write_raw(sys.argv[3], image)
    elif sys.argv[1] == "encode":
        if not cv2.imwrite(sys.argv[3], read_raw(sys.argv[2])):
            sys.exit(3)
    else:
        sys.exit(1)


if __name__ == "__main__":
    main()
