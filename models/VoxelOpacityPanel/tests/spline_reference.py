# SciPy's natural cubic spline as the reference of the panel's curve: each
# input line holds one point set as "x y x y ..." followed by "|" and the
# inputs to evaluate; the output line holds the values, in full precision.
import sys

import numpy as np
from scipy.interpolate import CubicSpline

for line in sys.stdin:
    if not line.strip():
        continue
    points, inputs = line.split("|")
    values = [float(v) for v in points.split()]
    xs, ys = np.array(values[0::2]), np.array(values[1::2])
    order = np.argsort(xs, kind="stable")
    spline = CubicSpline(xs[order], ys[order], bc_type="natural")
    print(" ".join(repr(float(spline(float(u)))) for u in inputs.split()))
