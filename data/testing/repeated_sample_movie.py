#!/usr/bin/env python3
"""Writes a movie whose subtitle track lists one sample COUNT times, as a
hostile file does: ffmpeg muxes one second of video with a subtitle track of
one entry of about 60 KB from a generated .srt, then the track's sample table
is rewritten to point COUNT times at that one sample (its edit list goes, so
that every sample is shown). A million samples take 4 MB of table, and
ffmpeg writes them out as 60 GB of text.

  repeated_sample_movie.py COUNT PATH
"""
import os
import struct
import subprocess
import sys
import tempfile


def boxes(data, start, end):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8:
            sys.exit("unexpected box size")
        yield at, size, kind
        at += size


def find(data, start, end, kind):
    for at, size, k in boxes(data, start, end):
        if k == kind:
            return at, size
    return None


def rebuilt(data, at, size, count, in_subtitle_track=False):
    """The box at `at`, with the subtitle track's sample table replaced."""
    kind = data[at + 4:at + 8]
    if kind == b"stbl" and in_subtitle_track:
        parts = []
        for child, child_size, child_kind in boxes(data, at + 8, at + size):
            body = data[child:child + child_size]
            if child_kind == b"stts":
                delta = struct.unpack(">I", body[20:24])[0]
                body = struct.pack(">I4sIIII", 24, b"stts", 0, 1, count, delta)
            elif child_kind == b"stsc":
                body = struct.pack(">I4sIIIII", 28, b"stsc", 0, 1, 1, 1, 1)
            elif child_kind == b"stsz":
                sample = struct.unpack(">I", body[12:16])[0] or struct.unpack(">I", body[20:24])[0]
                body = struct.pack(">I4sIII", 20, b"stsz", 0, sample, count)
            elif child_kind == b"stco":
                offset = struct.unpack(">I", body[16:20])[0]
                body = struct.pack(">I4sII", 16 + 4 * count, b"stco", 0, count) + struct.pack(">I", offset) * count
            parts.append(body)
        inner = b"".join(parts)
        return struct.pack(">I4s", 8 + len(inner), b"stbl") + inner
    if kind in (b"moov", b"trak", b"mdia", b"minf"):
        if kind == b"trak":
            mdia = find(data, at + 8, at + size, b"mdia")
            hdlr = find(data, mdia[0] + 8, mdia[0] + mdia[1], b"hdlr")
            in_subtitle_track = data[hdlr[0] + 16:hdlr[0] + 20] in (b"sbtl", b"text")
        inner = b"".join(rebuilt(data, child, child_size, count, in_subtitle_track)
                         for child, child_size, child_kind in boxes(data, at + 8, at + size)
                         if not (child_kind == b"edts" and in_subtitle_track))
        return struct.pack(">I4s", 8 + len(inner), kind) + inner
    return data[at:at + size]


def main():
    count, path = int(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as folder:
        srt = os.path.join(folder, "one.srt")
        with open(srt, "w") as out:
            out.write('1\n00:00:00,000 --> 00:00:00,100\n{"x":"' + "a" * 60000 + '"}\n\n')
        movie = os.path.join(folder, "one.mp4")
        # The movie's index goes after its data (ffmpeg's way without
        # faststart), so that a larger table moves no sample.
        subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=64x48:rate=10:duration=1", "-i", srt, "-map", "0:v", "-map", "1:0",
                        "-c:v", "mpeg4", "-c:s", "mov_text", movie], check=True)
        data = open(movie, "rb").read()
    with open(path, "wb") as out:
        for at, size, kind in boxes(data, 0, len(data)):
            out.write(rebuilt(data, at, size, count))


if __name__ == "__main__":
    main()
