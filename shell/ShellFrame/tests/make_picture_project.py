#!/usr/bin/env python3
"""Writes COUNT different PNG pictures of WIDTH x HEIGHT pixels, each of one
colour of its own, and a project file naming ENTRIES items among them (in
turn), as the program writes one, into FOLDER: many.qvlprj beside p000.png,
p001.png and so on. Independent of the code under test.

usage: make_picture_project.py FOLDER COUNT ENTRIES WIDTH HEIGHT
"""
import json
import os
import struct
import sys
import zlib

folder, count, entries, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
os.makedirs(folder, exist_ok=True)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


for i in range(count):
    colour = bytes((i * 4 % 256, 255 - i * 4 % 256, i * 7 % 256))
    rows = (b"\x00" + colour * width) * height
    with open(os.path.join(folder, "p%03d.png" % i), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))

COLLECTION = "com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0"
proxies = [{"serid": "com.velquor.vk.CDataProxyFormat/1.0", "name": "p%03d.png" % (k % count), "id": k,
            "multipleFiles": False, "path": "p%03d.png" % (k % count)} for k in range(entries)]
project = {"serid": "com.velquor.vk.CCaseFileFormat/1.0", "name": "Many pictures", "data": proxies,
           "folders": {"serid": COLLECTION, "Values": []}, "links": {"serid": COLLECTION, "Values": []}}
with open(os.path.join(folder, "many.qvlprj"), "w") as f:
    json.dump({"FormatVer": "1.0", "Data": {"data": project}}, f)
