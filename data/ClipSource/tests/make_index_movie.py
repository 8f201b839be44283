#!/usr/bin/env python3
"""Makes a lossless test movie whose frames carry their own number.

Each frame shows its index as 16 bits, one 8x8 block per bit along the top
row (light for 1, dark for 0), over a grey ramp that moves with the frame.
Usage: make_index_movie.py OUT WIDTH HEIGHT FRAMES FPS [extra ffmpeg output args...]
       make_index_movie.py --cover-first MOVIE OUT
The second form copies an mp4 movie with a cover picture added as its first
stream, as tagging tools leave it when they write the tags before the tracks.
"""
import os
import struct
import subprocess
import sys

import numpy as np


def frame_luma(index, width, height):
    y = np.empty((height, width), dtype=np.uint8)
    ramp = (np.arange(width, dtype=np.int32)[None, :] + np.arange(height, dtype=np.int32)[:, None] + 3 * index)
    y[:, :] = 48 + (ramp % 128)
    for bit in range(16):
        value = 235 if (index >> bit) & 1 else 16
        y[0:8, bit * 8:(bit + 1) * 8] = value
    return y


def mp4_atoms(data, start, end):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        yield at, size, kind
        at += size


def cover_first(movie, out):
    cover, tagged = out + ".cover.png", out + ".tagged.mp4"
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=32x32", "-frames:v", "1", cover],
                   check=True)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", movie, "-i", cover, "-map", "0:v", "-map", "1", "-c", "copy",
                    "-disposition:v:1", "attached_pic", tagged], check=True)
    data = open(tagged, "rb").read()
    os.remove(cover)
    os.remove(tagged)
    # The demuxer numbers the cover when it meets the tags: put them before
    # the tracks. Only the movie box's children move, so the sample offsets
    # into the media data, which comes first, stay right.
    result = bytearray()
    for at, size, kind in mp4_atoms(data, 0, len(data)):
        if kind != b"moov":
            result += data[at:at + size]
            continue
        children = list(mp4_atoms(data, at + 8, at + size))
        rank = {b"mvhd": 0, b"udta": 1}
        result += data[at:at + 8]
        for c_at, c_size, _ in sorted(children, key=lambda c: rank.get(c[2], 2)):
            result += data[c_at:c_at + c_size]
    open(out, "wb").write(result)


def main():
    if sys.argv[1] == "--cover-first":
        cover_first(sys.argv[2], sys.argv[3])
        return
    out, width, height, frames, fps = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
    # Quantiser 1: x264 drops B-frames when fully lossless; the index blocks still come back exact.
    extra = sys.argv[6:] or ["-c:v", "libx264", "-qp", "1", "-preset", "veryfast",
                             "-x264-params", "bframes=3:b-adapt=0:keyint=12:min-keyint=12:scenecut=0"]
    cmd = ["ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", f"{width}x{height}",
           "-r", fps, "-i", "-"] + extra + [out]
    proc = subprocess.Popen(cmd, stdin=subprocess.PIPE)
    chroma = np.full(((height + 1) // 2, (width + 1) // 2), 128, dtype=np.uint8).tobytes()
    for i in range(frames):
        proc.stdin.write(frame_luma(i, width, height).tobytes())
        proc.stdin.write(chroma)
        proc.stdin.write(chroma)
    proc.stdin.close()
    sys.exit(proc.wait())


if __name__ == "__main__":
    main()
