#!/usr/bin/python3
"""Writes, from a good baseline JPEG, JPEGs whose headers libjpeg refuses.

usage: make_damaged_jpegs.py GOOD.jpg OUT_FOLDER

Each keeps the good file's segments but for one change:
  no_scan.jpg          the frame header, then the end of the picture: no scan
  twelve_bit.jpg       an extended frame of 12-bit samples
  many_components.jpg  a frame of 200 components
  lossless.jpg         the frame marked lossless (SOF3)
"""
import os
import struct
import sys

SOF0, SOF1, SOF3, SOS, EOI = 0xC0, 0xC1, 0xC3, 0xDA, 0xD9


def segments(data):
    """The header segments as (marker, start, end) up to and with the first
    scan header; the scan's entropy-coded data follows the last one."""
    assert data[:2] == b"\xff\xd8", "not a JPEG"
    found, at = [], 2
    while True:
        assert data[at] == 0xFF, "a segment expected at %d" % at
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        found.append((marker, at, at + 2 + length))
        at += 2 + length
        if marker == SOS:
            return found


def frame_of(data):
    for marker, start, end in segments(data):
        if marker == SOF0:
            return start, end
    raise AssertionError("no baseline frame header")


def no_scan(data):
    sos = [s for m, s, e in segments(data) if m == SOS][0]
    return data[:sos] + bytes([0xFF, EOI])


def twelve_bit(data):
    start, _ = frame_of(data)
    out = bytearray(data)
    out[start + 1] = SOF1
    out[start + 4] = 12
    return bytes(out)


def many_components(data):
    start, end = frame_of(data)
    precision, height, width = data[start + 4], data[start + 5:start + 7], data[start + 7:start + 9]
    count = 200
    body = bytes([precision]) + height + width + bytes([count])
    for i in range(count):
        body += bytes([i + 1, 0x11, 0])
    frame = bytes([0xFF, SOF0]) + struct.pack(">H", 2 + len(body)) + body
    return data[:start] + frame + data[end:]


def lossless(data):
    start, _ = frame_of(data)
    out = bytearray(data)
    out[start + 1] = SOF3
    return bytes(out)


def main():
    good, folder = sys.argv[1], sys.argv[2]
    with open(good, "rb") as f:
        data = f.read()
    os.makedirs(folder, exist_ok=True)
    for name, make in (("no_scan", no_scan), ("twelve_bit", twelve_bit),
                       ("many_components", many_components), ("lossless", lossless)):
        with open(os.path.join(folder, name + ".jpg"), "wb") as f:
            f.write(make(data))


if __name__ == "__main__":
    main()
