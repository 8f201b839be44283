#!/usr/bin/env python3
"""Writes the stereo test pictures that Help > Stereo Tests offers and a
markup over the stereo sample movie.

    make_samples.py SAMPLES_FOLDER

SAMPLES_FOLDER/stereo-tests/ gets three side-by-side stereo pictures (.jps):
  depth-steps.jps     five squares from 16 pixels behind the screen to 16 in
                      front of it, each labelled with its disparity;
  left-right.jps      "LEFT" for the left eye only, "RIGHT" for the right
                      one: a display that swaps the eyes shows them crossed;
  alignment-grid.jps  the same grid for both eyes: any vertical offset or
                      tilt between the eyes shows as doubled lines.
SAMPLES_FOLDER/stereo-sample_SBS.qvlmkp gets a markup of the sample movie
(480x360 a view, 150 frames): in both views of each frame, a square that
circles the picture's centre, one turn in three seconds.
"""
import json
import math
import os
import sys

import cv2
import numpy as np

WIDTH, HEIGHT = 640, 480
FONT = cv2.FONT_HERSHEY_SIMPLEX


def write_atomically(path, data):
    partial = path + ".part"
    with open(partial, "wb") as out:
        out.write(data)
    os.replace(partial, path)


def write_jps(path, left, right):
    ok, encoded = cv2.imencode(".jpg", np.hstack([left, right]), [cv2.IMWRITE_JPEG_QUALITY, 92])
    if not ok:
        raise SystemExit("make_samples: cannot encode " + path)
    write_atomically(path, encoded.tobytes())


def canvas(grey=96):
    return np.full((HEIGHT, WIDTH, 3), grey, np.uint8)


def centred_text(image, text, x, y, scale, colour, thickness=2):
    (w, h), _ = cv2.getTextSize(text, FONT, scale, thickness)
    cv2.putText(image, text, (int(x - w / 2), int(y + h / 2)), FONT, scale, colour, thickness, cv2.LINE_AA)


def depth_steps():
    left, right = canvas(), canvas()
    for i, disparity in enumerate((-16, -8, 0, 8, 16)):
        x = 80 + i * 120
        for image, shift in ((left, disparity / 2), (right, -disparity / 2)):
            cx = int(round(x + shift))
            cv2.rectangle(image, (cx - 40, 200), (cx + 40, 280), (40, 180, 240), -1)
            centred_text(image, "%+d" % disparity if disparity else "0", cx, 320, 0.8, (255, 255, 255))
    for image in (left, right):
        centred_text(image, "Depth steps (px)", WIDTH / 2, 60, 1.0, (255, 255, 255))
    return left, right


def left_right():
    left, right = canvas(64), canvas(64)
    centred_text(left, "LEFT", WIDTH * 0.3, HEIGHT / 2, 2.5, (80, 80, 255), 5)
    centred_text(right, "RIGHT", WIDTH * 0.7, HEIGHT / 2, 2.5, (255, 160, 80), 5)
    for image in (left, right):
        centred_text(image, "Each eye sees its own word", WIDTH / 2, 60, 0.9, (255, 255, 255))
    return left, right


def alignment_grid():
    image = canvas(32)
    for x in range(0, WIDTH, 40):
        cv2.line(image, (x, 0), (x, HEIGHT - 1), (200, 200, 200), 1)
    for y in range(0, HEIGHT, 40):
        cv2.line(image, (0, y), (WIDTH - 1, y), (200, 200, 200), 1)
    cv2.line(image, (WIDTH // 2, 0), (WIDTH // 2, HEIGHT - 1), (60, 220, 60), 2)
    cv2.line(image, (0, HEIGHT // 2), (WIDTH - 1, HEIGHT // 2), (60, 220, 60), 2)
    return image, image.copy()


def markup():
    frames = []
    for frame in range(150):
        angle = 2 * math.pi * frame / 75.0
        cx, cy = 240 + 90 * math.cos(angle), 180 + 90 * math.sin(angle)
        square = [cx - 30, cy - 30, cx + 30, cy - 30, cx + 30, cy + 30, cx - 30, cy + 30]
        for view in (0, 1):
            frames += [frame, view, {
                "serid": "com.velquor.C2dContourContainerFormat/1.0",
                "contours": {
                    "serid": "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0",
                    "Values": [{
                        "serid": "com.velquor.C2dContourFormat/1.0",
                        "points": {"serid": "com.velquor.C2dPointFArrayFormat/1.0",
                                   "points": [float("%g" % v) for v in square]},
                    }],
                },
            }]
    document = {"FormatVer": "1.0", "Data": {"data": {
        "serid": "com.velquor.vk.COutlineDataFormat/1.1",
        "frames": frames,
        "userdata": [],
        "metadata": {"serid": "com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1", "Values": []},
    }}}
    return json.dumps(document, separators=(",", ":")).encode()


def main():
    if len(sys.argv) != 2:
        raise SystemExit("usage: make_samples.py SAMPLES_FOLDER")
    folder = sys.argv[1]
    tests = os.path.join(folder, "stereo-tests")
    os.makedirs(tests, exist_ok=True)
    for name, make in (("depth-steps", depth_steps), ("left-right", left_right), ("alignment-grid", alignment_grid)):
        write_jps(os.path.join(tests, name + ".jps"), *make())
    write_atomically(os.path.join(folder, "stereo-sample_SBS.qvlmkp"), markup())


if __name__ == "__main__":
    main()
