#!/usr/bin/env python3
"""Writes the seeds of JpgSerializerFuzz: small colour and grey JPEG files,
with and without an extra-data block in APP9 segments.

  jpeg_seeds.py DIR
"""
import os
import struct
import sys

import cv2
import numpy as np


def with_ex_data(jpeg, block):
    """The file with the block after its start marker, tagged as the codec writes it."""
    payload = b"VQEXD\0" + block
    return jpeg[:2] + b"\xff\xe9" + struct.pack(">H", len(payload) + 2) + payload + jpeg[2:]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(11)
    pictures = {"colour": rng.integers(0, 256, size=(9, 17, 3), dtype=np.uint8),
                "grey": rng.integers(0, 256, size=(16, 8), dtype=np.uint8)}
    for name, image in pictures.items():
        for quality in (50, 95):
            ok, encoded = cv2.imencode(".jpg", image, [cv2.IMWRITE_JPEG_QUALITY, quality])
            if not ok:
                sys.exit("cannot encode " + name)
            jpeg = encoded.tobytes()
            with open(os.path.join(folder, "%s-%d.jpg" % (name, quality)), "wb") as out:
                out.write(jpeg)
            with open(os.path.join(folder, "%s-%d-exd.jpg" % (name, quality)), "wb") as out:
                out.write(with_ex_data(jpeg, bytes(range(64))))


if __name__ == "__main__":
    main()
