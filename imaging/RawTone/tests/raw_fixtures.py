#!/usr/bin/env python3
"""Writes the 16-bit pictures RawTone's tests open: a grey and a colour
gradient, each as PNG and as TIFF, into the folder given. Prints one line per
file: its name and the sum of its samples."""
import os
import sys

import cv2
import numpy as np


def main(folder):
    width, height = 64, 32
    ramp = (np.arange(width, dtype=np.uint32) * 65535 // (width - 1)).astype(np.uint16)
    grey = np.tile(ramp, (height, 1))
    # OpenCV writes its channels as blue, green, red.
    colour = np.zeros((height, width, 3), dtype=np.uint16)
    colour[:, :, 2] = grey
    colour[:, :, 1] = 30000
    colour[:, :, 0] = grey[:, ::-1]
    for name, samples in (("grey16", grey), ("rgb16", colour)):
        for extension in ("png", "tif"):
            path = os.path.join(folder, name + "." + extension)
            if not cv2.imwrite(path, samples):
                sys.exit("cannot write " + path)
            print(name + "." + extension, int(samples.astype(np.uint64).sum()))


if __name__ == "__main__":
    main(sys.argv[1])
