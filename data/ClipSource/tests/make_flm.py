#!/usr/bin/python3
"""Writes an FLM frame file and, beside it, the pictures its frames must show.

usage: make_flm.py OUT.flm gray|color raw|jpeg WIDTH HEIGHT FRAMES [numbers] [+ OUT2.flm ...]

Several files may be written by one run, their arguments separated by "+".

The file: a 16-byte little-endian header (flags: 1 colour, 2 frame numbers,
4 extension block; frame count; width; height), for JPEG payloads the
extension block (length 4, value 1), then one record per frame: the 16-bit
frame number when flagged, the 32-bit payload size for JPEG payloads, the
payload. Raw colour payloads hold blue, green, red per pixel, rows from the
top. Frame i is numbered 1000 - 7 * i when numbers are written.

For every frame, OUT.flm.<i>.png holds the picture as it must be shown: the
generated pixels for raw payloads, what OpenCV decodes from the payload for
JPEG ones.
"""
import struct
import sys

import cv2
import numpy as np


def frame_pixels(i, width, height):
    """A picture that tells its frame and its orientation apart: a gradient,
    a red block at the top left, a blue block at the bottom right, a green
    bar whose length is the frame index."""
    y, x = np.mgrid[0:height, 0:width]
    img = np.zeros((height, width, 3), np.uint8)
    img[..., 0] = (x * 255 // max(width - 1, 1)).astype(np.uint8)
    img[..., 1] = (y * 255 // max(height - 1, 1)).astype(np.uint8)
    img[..., 2] = (i * 37) % 256
    bw, bh = max(width // 4, 1), max(height // 4, 1)
    img[:bh, :bw] = (0, 0, 255)                  # red, in BGR order
    img[height - bh:, width - bw:] = (255, 0, 0)  # blue
    img[height // 2, : min(i + 1, width)] = (0, 255, 0)
    return img


def write_file(args):
    out, kind, payload, width, height, frames = args[:6]
    width, height, frames = int(width), int(height), int(frames)
    numbers = len(args) > 6 and args[6] == "numbers"
    colour = kind == "color"
    jpeg = payload == "jpeg"
    flags = (1 if colour else 0) | (2 if numbers else 0) | (4 if jpeg else 0)
    with open(out, "wb") as f:
        f.write(struct.pack("<Iiii", flags, frames, width, height))
        if jpeg:
            f.write(struct.pack("<ii", 4, 1))
        for i in range(frames):
            img = frame_pixels(i, width, height)
            if not colour:
                img = cv2.cvtColor(img, cv2.COLOR_BGR2GRAY)
            if numbers:
                f.write(struct.pack("<H", (1000 - 7 * i) & 0xFFFF))
            if jpeg:
                ok, data = cv2.imencode(".jpg", img, [cv2.IMWRITE_JPEG_QUALITY, 90])
                assert ok
                data = data.tobytes()
                f.write(struct.pack("<i", len(data)))
                f.write(data)
                shown = cv2.imdecode(np.frombuffer(data, np.uint8),
                                     cv2.IMREAD_COLOR if colour else cv2.IMREAD_GRAYSCALE)
            else:
                f.write(np.ascontiguousarray(img).tobytes())
                shown = img
            cv2.imwrite("%s.%d.png" % (out, i), shown)


def main():
    args = []
    for arg in sys.argv[1:] + ["+"]:
        if arg == "+":
            if args:
                write_file(args)
            args = []
        else:
            args.append(arg)


if __name__ == "__main__":
    main()
