#!/usr/bin/env python3
"""Times SciPy's exact Euclidean distance transform of a raw 8-bit volume.

Usage: scipy_distance.py VOLUME X Y Z
The volume holds z slices of y rows of x bytes; the distances are those of
every voxel to the nearest non-zero one. Prints the seconds spent, the
processor seconds, and the sum of the squared distances (to check that both
sides measured the same field)."""
import sys
import time

import numpy
from scipy import ndimage


def main():
    path, x, y, z = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    voxels = numpy.fromfile(path, dtype=numpy.uint8).reshape(z, y, x)
    background = voxels == 0
    started = time.perf_counter()
    cpu = time.process_time()
    distances = ndimage.distance_transform_edt(background)
    spent = time.perf_counter() - started
    cpu = time.process_time() - cpu
    squared = numpy.rint(distances.astype(numpy.float64) ** 2).astype(numpy.int64)
    print(spent, cpu, int(squared.sum()))


if __name__ == "__main__":
    main()
