#!/usr/bin/env python3
"""Writes the image files of the PictureKit tests with OpenCV (a tiled TIFF
with libvips), and beside each file OpenCV's own reading of it
(cv2.IMREAD_UNCHANGED) as FILE.cvref.

  picture_files.py DIR
  picture_files.py DIR --fuzz-seeds   (the seeds of ImageFileFuzz instead)
  picture_files.py DIR --header-files   (only the camera raw files and TIFFs of the header table)
  picture_files.py --xmp-png COUNT PATH   (one PNG whose XMP holds COUNT properties)
"""
import base64
import os
import struct
import subprocess
import sys
import zlib

import cv2
import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "testing"))
from cv_reference import write_raw  # noqa: E402


def palette_bmp(path, width, height, rng):
    """An 8-bit BMP whose palette holds distinct colours (bottom row first)."""
    palette = rng.integers(0, 256, size=(256, 3), dtype=np.uint8)
    indices = rng.integers(0, 256, size=(height, width), dtype=np.uint8)
    row_bytes = (width + 3) // 4 * 4
    pixels = b"".join(indices[y].tobytes() + b"\0" * (row_bytes - width) for y in range(height - 1, -1, -1))
    table = b"".join(bytes((int(b), int(g), int(r), 0)) for b, g, r in palette)
    offset = 14 + 40 + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    with open(path, "wb") as out:
        out.write(header + info + table + pixels)


def packed_rows(indices, bits):
    """Rows of palette indices packed high bits first, as PNG and BMP keep them."""
    per_byte = 8 // bits
    rows = []
    for row in indices:
        out = bytearray()
        for start in range(0, len(row), per_byte):
            value = 0
            for k, index in enumerate(row[start:start + per_byte]):
                value |= int(index) << (8 - bits * (k + 1))
            out.append(value)
        rows.append(bytes(out))
    return rows


def palette_png(path, width, height, bits, rng):
    """A PNG of palette type with 1 or 4 bits per pixel."""
    colours = 1 << bits
    palette = rng.integers(0, 256, size=(colours, 3), dtype=np.uint8)
    indices = rng.integers(0, colours, size=(height, width), dtype=np.uint8)
    raw = b"".join(b"\0" + row for row in packed_rows(indices, bits))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bits, 3, 0, 0, 0)) +
                  chunk(b"PLTE", palette.tobytes()) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def palette_bmp_bits(path, width, height, bits, rng):
    """A BMP with a palette of 2 or 16 colours (bottom row first)."""
    colours = 1 << bits
    palette = rng.integers(0, 256, size=(colours, 3), dtype=np.uint8)
    indices = rng.integers(0, colours, size=(height, width), dtype=np.uint8)
    rows = packed_rows(indices[::-1], bits)
    pixels = b"".join(row + b"\0" * ((-len(row)) % 4) for row in rows)
    table = b"".join(bytes((int(b), int(g), int(r), 0)) for b, g, r in palette)
    offset = 14 + 40 + len(table)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, colours, 0)
    with open(path, "wb") as out:
        out.write(header + info + table + pixels)


def xmp_packet(body):
    """An XMP packet whose one description holds the body."""
    return ('<?xpacket begin="" id="W5M0MpCehiHzreSzNTczkc9d"?><x:xmpmeta xmlns:x="adobe:ns:meta/">'
            '<rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
            '<rdf:Description rdf:about="" xmlns:dc="http://purl.org/dc/elements/1.1/">' + body +
            '</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end="w"?>').encode()


def with_xmp(png, packet):
    """The PNG with the packet in an uncompressed iTXt chunk after its header."""
    data = b"XML:com.adobe.xmp\0\0\0\0\0" + packet
    text = struct.pack(">I", len(data)) + b"iTXt" + data + struct.pack(">I", zlib.crc32(b"iTXt" + data))
    return png[:33] + text + png[33:]


TIFF_TYPES = {1: "B", 2: "B", 3: "H", 4: "I", 5: "I", 7: "B", 10: "i", 13: "I"}


def tiff_file(directories, blobs, linked=(), big=False):
    """A little-endian TIFF, or BigTIFF: the blobs first, then the
    directories, each a list of (tag, type, values). Values are numbers or
    bytes; a value ("blob", name) is where that blob lies, ("ifd", k) where
    directory k lies. A directory whose index is in linked names the next
    one."""
    out = bytearray(b"II+\0\x08\0\0\0" + b"\0" * 8 if big else b"II*\0\0\0\0\0")
    count_format, offset_format, inline = ("<Q", "<Q", 8) if big else ("<H", "<I", 4)
    entry_bytes = 20 if big else 12
    blob_at = {}
    for name, data in blobs.items():
        out += b"\0" * (len(out) % 2)
        blob_at[name] = len(out)
        out += data
    out += b"\0" * (len(out) % 2)

    def encoded(kind, values, where):
        if isinstance(values, bytes):
            return values
        numbers = [where(v) if isinstance(v, tuple) else v for v in values]
        return struct.pack("<%d%s" % (len(numbers), TIFF_TYPES[kind]), *numbers)

    def count(kind, data):
        return len(data) // {3: 2, 4: 4, 5: 8, 10: 8, 13: 4}.get(kind, 1)

    ifd_at, at = [], len(out)
    for entries in directories:
        ifd_at.append(at)
        at += struct.calcsize(count_format) + entry_bytes * len(entries) + inline
        for _, kind, values in entries:
            size = len(encoded(kind, values, lambda v: 0))
            at += size + size % 2 if size > inline else 0

    def where(value):
        return blob_at[value[1]] if value[0] == "blob" else ifd_at[value[1]]

    for index, entries in enumerate(directories):
        entries = sorted(entries, key=lambda e: e[0])
        extra_at = ifd_at[index] + struct.calcsize(count_format) + entry_bytes * len(entries) + inline
        table, extra = struct.pack(count_format, len(entries)), bytearray()
        for tag, kind, values in entries:
            data = encoded(kind, values, where)
            if len(data) <= inline:
                field = data.ljust(inline, b"\0")
            else:
                field = struct.pack(offset_format, extra_at + len(extra))
                extra += data + b"\0" * (len(data) % 2)
            table += struct.pack("<HH", tag, kind) + struct.pack(offset_format, count(kind, data)) + field
        following = ifd_at[index + 1] if index in linked else 0
        out += table + struct.pack(offset_format, following) + extra
    if big:
        out[8:16] = struct.pack("<Q", ifd_at[0])
    else:
        out[4:8] = struct.pack("<I", ifd_at[0])
    return bytes(out)


def camera_raw(width, height, scale=(1, 1), orientation=1, pixels=True):
    """A DNG of a 16-bit Bayer sensor of width x height pixels whose
    DefaultScale tag makes its pixels scale[0] wide to scale[1] high; without
    pixels, the data its directory points at is left out."""
    data = bytes((i * 37) & 0xFF for i in range(width * height * 2)) if pixels else b"\0" * 64
    matrix = []
    for value in (6347, -479, -972, -8297, 15954, 2480, -1968, 2131, 7649):
        matrix += [value, 10000]
    entries = [(254, 4, [0]), (256, 4, [width]), (257, 4, [height]), (258, 3, [16]), (259, 3, [1]),
               (262, 3, [32803]), (271, 2, b"Canon\0"), (272, 2, b"Canon EOS 5D\0"), (273, 4, [("blob", "pixels")]),
               (274, 3, [orientation]), (277, 3, [1]), (278, 4, [height]), (279, 4, [width * height * 2]),
               (33421, 3, [2, 2]), (33422, 1, [0, 1, 1, 2]), (50706, 1, [1, 4, 0, 0]),
               (50708, 2, b"Canon EOS 5D\0"), (50717, 4, [65535]), (50718, 5, [scale[0], 1, scale[1], 1]),
               (50721, 10, matrix), (50778, 3, [21])]
    return tiff_file([entries], {"pixels": data})


# The camera raw files of the header table: NAME: (sensor width, height,
# DefaultScale wide, high, orientation).
RAW_FILES = {
    "square.dng": (64, 32, 1, 1, 1),
    "tall.dng": (64, 32, 1, 10, 1),
    "wide.dng": (64, 32, 10, 1, 1),
    "seven-to-ten.dng": (64, 32, 7, 10, 1),
    "tall-turned.dng": (64, 32, 1, 3, 6),
    "past-ten.dng": (64, 32, 1, 20, 1),
}


def raw_files(folder):
    for name, (width, height, wide, high, orientation) in RAW_FILES.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(camera_raw(width, height, (wide, high), orientation))


def thumbnail_files(folder):
    """TIFFs of 16 x 16 pixels whose thumbnails of 8 x 8 pixels the TIFF
    reader decodes beside the picture, healthy and damaged: NAME.tif."""
    picture = bytes(range(256)) * 3
    main = [(256, 3, [16]), (257, 3, [16]), (258, 3, [8, 8, 8]), (259, 3, [1]), (262, 3, [2]),
            (273, 4, [("blob", "picture")]), (277, 3, [3]), (278, 3, [16]), (279, 4, [len(picture)])]
    thumbnail = [(254, 4, [1]), (256, 3, [8]), (257, 3, [8]), (258, 3, [8]), (259, 3, [1]), (262, 3, [1]),
                 (273, 4, [("blob", "thumbnail")]), (277, 3, [1]), (278, 3, [8]), (279, 4, [64])]
    blobs = {"picture": picture, "thumbnail": bytes(range(64))}
    exif = [(36864, 7, b"0230")]
    files = {
        "sub": tiff_file([main + [(330, 13, [("ifd", 1)])], thumbnail], blobs),
        "sub-outside": tiff_file([main + [(330, 4, [1 << 30])]], blobs),
        "sub-at-zero": tiff_file([main + [(330, 4, [0])]], blobs),
        "sub-twice": tiff_file([main + [(330, 13, [("ifd", 1)]), (330, 13, [("ifd", 1)])], thumbnail], blobs),
        "sub-beside-331": tiff_file([main + [(330, 13, [("ifd", 1)]), (331, 3, [7])], thumbnail], blobs),
        "sub-of-two": tiff_file([main + [(330, 13, [("ifd", 1), ("ifd", 1)])], thumbnail], blobs),
        "sub-damaged": tiff_file([main + [(330, 13, [("ifd", 1)])], [e for e in thumbnail if e[0] != 273]],
                                 blobs),
        "exif-next": tiff_file([main + [(34665, 13, [("ifd", 2)])], thumbnail, exif], blobs, linked=(0,)),
        "exif-next-to-itself": tiff_file([main + [(34665, 13, [("ifd", 1)])], exif], blobs, linked=(0,)),
        "next-without-exif": tiff_file([main, thumbnail], blobs, linked=(0,)),
        "photoshop-garbage": tiff_file([main + [(34377, 7, bytes(range(200)))]], blobs),
        "sub-bigtiff": tiff_file([main + [(330, 13, [("ifd", 1)])], thumbnail], blobs, big=True),
        "exif-next-bigtiff": tiff_file([main + [(34665, 13, [("ifd", 2)])], thumbnail, exif], blobs, linked=(0,),
                                       big=True),
        "damaged-picture": tiff_file([[e for e in main if e[0] != 273] + [(330, 13, [("ifd", 1)])], thumbnail], blobs),
    }
    files["exif-next-outside"] = files["exif-next"][:-40]
    for name, data in files.items():
        with open(os.path.join(folder, name + ".tif"), "wb") as out:
            out.write(data)


def hostile_files(folder, rng):
    """Files whose names promise pictures that their content does not keep."""
    def write(name, data):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    # Headers that claim sizes no pixel data backs.
    huge_png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 65535, 65535, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"")) + chunk(b"IEND", b""))
    write("huge.png", huge_png)
    write("huge.pns", huge_png)
    entries = [(256, 4, 1, 100000), (257, 4, 1, 100000), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
               (273, 4, 1, 8), (277, 3, 1, 1), (278, 4, 1, 100000), (279, 4, 1, 1)]
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    ifd += struct.pack("<I", 0)
    write("huge.tif", b"II*\0" + struct.pack("<I", 8 + 1 + 1) + b"\0\0" + ifd)
    ok, small = cv2.imencode(".jpg", u8(rng, 8, 8, 3))
    jpeg = bytearray(small.tobytes())
    at = jpeg.index(b"\xff\xc0")
    jpeg[at + 5:at + 9] = struct.pack(">HH", 65500, 65500)
    write("huge.jps", bytes(jpeg))
    write("huge.jpg", bytes(jpeg))
    # Found by the image fuzzer: a JPEG of the same claimed size for which
    # even a header-only load makes the JPEG library allocate for the whole
    # frame (12 GB) as its decompressor starts.
    write("huge-frame.jpg", base64.b64decode(
        "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBwkIBgcJBwYGCAsICQoK"
        "CgoKBggLDAsKDAkKCgr/2wBDAQICAgICAgUDAwUKBwYHCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoK"
        "CgoKCgoKCgr/wAARCP/c/9wDASIAAhEBAxEB/8QAHwAAAQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUF"
        "BAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM5maoqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX"
        "2Nna4eLj5OXm5+jp6vHy8/T19vf4+fr/xAAfAQADAQEBAQEBAQEBAAAAAAAAAQIDBAUGBwgJCgv/xAC1EQACAQIEBAMEBwUEBAC3"
        "AncAAQIDEQQFITEGEkFRB2FxEyIywRVS0fAkM2JyggkKFhcYGRolJicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlq"
        "c3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW19jZ2uHi4+Tl5ufo6erx8vP0"
        "9fb3+Pn6/9oACAEBAAA/AIPgv4o1zwba698Y/EF5D4M+B2nXcWjW+g+OdM8Gz2Uerahol1eH7FKujSjVNLigvtStZbG0CC2gv55U"
        "aOEXbJ6J8eNUDAMBAAIRAxEAPwCn46dYPFnhT4lw6z4H1DW28UafbWul21nqNnZCaeUYsWthaXNvdRM63MfnO88bGCylcRPIrSlF"
        "Fc+LWEpxqQjh6dqderSV4Ra5YKm42Tuo/G17qino2r3b+owvBeWZpKosXXxEnTk4prE4im7NKbT9lUpqXvylK8k4eUtdbH//2Q=="))
    # A 16-bit RGB TIFF named as camera raw, 16384 x 16383 (just under the
    # pixel limit), deflated: every strip of zeros is the same bytes.
    width, height, rows = 16384, 16383, 43
    strips = height // rows
    strip = zlib.compress(b"\0" * (width * 6 * rows), 9)
    data_at = 8
    table_at = data_at + len(strip)
    bits_at = table_at + 8 * strips
    entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 3, bits_at), (259, 3, 1, 8), (262, 3, 1, 2),
               (273, 4, strips, table_at), (277, 3, 1, 3), (278, 4, 1, rows), (279, 4, strips, table_at + 4 * strips),
               (284, 3, 1, 1)]
    tiff = b"II*\0" + struct.pack("<I", bits_at + 6) + strip
    tiff += struct.pack("<%dI" % strips, *([data_at] * strips)) + struct.pack("<%dI" % strips, *([len(strip)] * strips))
    tiff += struct.pack("<3H", 16, 16, 16)
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        inline = kind == 3 and count == 1
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if inline else struct.pack("<I", value))
    write("big16.dng", tiff + ifd + struct.pack("<I", 0))
    # A 16-bit grey picture of 10 x 10 pixels whose one tile claims 65536 x
    # 65536 pixels: the TIFF reader allocates a whole tile before it reads
    # one, 8 GiB for these 346 bytes.
    entries = [(256, 3, 1, 10), (257, 3, 1, 10), (258, 3, 1, 16), (259, 3, 1, 1), (262, 3, 1, 1), (277, 3, 1, 1),
               (284, 3, 1, 1), (322, 4, 1, 65536), (323, 4, 1, 65536), (324, 4, 1, 0), (325, 4, 1, 200)]
    data_at = 8 + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        value = data_at if tag == 324 else value
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    write("tile-huge.tif", b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + b"\0" * 200)
    # A picture of one bit per sample that declares eight samples a pixel:
    # the image reader asserted on it and ended the program.
    rows = bytes([0x55]) * (8 * 4)
    entries = [(256, 4, 1, 8), (257, 4, 1, 4), (258, 3, 1, 1), (259, 3, 1, 1), (262, 3, 1, 1), (273, 4, 1, 0),
               (277, 3, 1, 8), (278, 4, 1, 4), (279, 4, 1, len(rows))]
    data_at = 8 + 2 + 12 * len(entries) + 4
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        value = data_at if tag == 273 else value
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if kind == 3 else struct.pack("<I", value))
    write("bilevel-many-samples.tif", b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + rows)
    # The same with a photometric field of a count libtiff ignores.
    ifd = ifd.replace(struct.pack("<HHI", 262, 3, 1), struct.pack("<HHI", 262, 3, 0x4D4D4D4D))
    write("bilevel-many-samples-no-photometric.tif", b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<I", 0) + rows)
    # A picture of 16 x 16 pixels with a thumbnail of 16384 x 16384 grey
    # pixels (256 MiB, deflated to a few kilobytes) that the TIFF reader
    # decodes beside it even for its header: in the first sub-directory, as
    # the next page of a file with EXIF data, and in its Photoshop resources
    # (a JPEG of 4096 x 4096 pixels).
    picture = bytes(range(256)) * 3
    main_entries = [(256, 3, [16]), (257, 3, [16]), (258, 3, [8, 8, 8]), (259, 3, [1]), (262, 3, [2]),
                    (273, 4, [("blob", "picture")]), (277, 3, [3]), (278, 3, [16]), (279, 4, [len(picture)])]
    side, rows = 16384, 64
    strip = zlib.compress(b"\0" * (side * rows), 9)
    thumbnail = [(254, 4, [1]), (256, 4, [side]), (257, 4, [side]), (258, 3, [8]), (259, 3, [8]), (262, 3, [1]),
                 (273, 4, [("blob", "strip")] * (side // rows)), (277, 3, [1]), (278, 4, [rows]),
                 (279, 4, [len(strip)] * (side // rows))]
    blobs = {"picture": picture, "strip": strip}
    write("thumbnail-subifd.tif", tiff_file([main_entries + [(330, 13, [("ifd", 1)])], thumbnail], blobs))
    write("thumbnail-exif.tif", tiff_file([main_entries + [(34665, 13, [("ifd", 2)])], thumbnail,
                                           [(36864, 7, b"0230")]], blobs, linked=(0,)))
    ok, jpeg = cv2.imencode(".jpg", np.zeros((4096, 4096, 3), np.uint8))
    jpeg = jpeg.tobytes()
    resource = struct.pack(">IIIIIIHH", 1, 4096, 4096, 4096 * 3, 4096 * 4096 * 3, len(jpeg), 24, 1) + jpeg
    resources = b"8BIM" + struct.pack(">H", 1036) + b"\0\0" + struct.pack(">I", len(resource)) + resource
    resources += b"\0" * (len(resources) % 2)
    write("thumbnail-photoshop.tif", tiff_file([main_entries + [(34377, 7, resources)]], {"picture": picture}))
    write("thumbless.tif", tiff_file([main_entries], {"picture": picture}))
    # A camera raw file whose sensor of 2100 x 2000 pixels its DefaultScale
    # stretches to 2100 x 20000, past the memory of the road; its pixels are
    # not there, as nothing reads them.
    write("stretched.dng", camera_raw(2100, 2000, (1, 10), pixels=False))
    # One whose embedded preview is the JPEG whose header read allocates for
    # its whole frame.
    preview = open(os.path.join(folder, "huge-frame.jpg"), "rb").read()
    raw_directory = [(254, 4, [0]), (256, 4, [64]), (257, 4, [32]), (258, 3, [16]), (259, 3, [1]), (262, 3, [32803]),
                     (273, 4, [("blob", "pixels")]), (277, 3, [1]), (278, 4, [32]), (279, 4, [64 * 32 * 2]),
                     (33421, 3, [2, 2]), (33422, 1, [0, 1, 1, 2]), (50717, 4, [65535])]
    preview_directory = [(254, 4, [1]), (256, 4, [65500]), (257, 4, [65500]), (258, 3, [8, 8, 8]), (259, 3, [7]),
                         (262, 3, [6]), (271, 2, b"Canon\0"), (272, 2, b"Canon EOS 5D\0"),
                         (273, 4, [("blob", "preview")]), (277, 3, [3]), (278, 4, [65500]), (279, 4, [len(preview)]),
                         (330, 13, [("ifd", 1)]), (50706, 1, [1, 4, 0, 0]), (50708, 2, b"Canon EOS 5D\0"),
                         (50721, 10, [6347, 10000, -479, 10000, -972, 10000, -8297, 10000, 15954, 10000, 2480, 10000,
                                      -1968, 10000, 2131, 10000, 7649, 10000]), (50778, 3, [21])]
    write("huge-preview.dng", tiff_file([preview_directory, raw_directory],
                                        {"preview": preview, "pixels": bytes(range(256)) * 16}))
    # Other formats behind the extensions of pictures, damaged.
    psd = b"8BPS" + struct.pack(">H", 1) + b"\0" * 6 + struct.pack(">HIIHH", 3, 0xFFFFFFF0, 0xFFFFFFF0, 8, 3) + b"\xff" * 40
    xpm = b"/* XPM */\nstatic char *x[] = {\n\"-5 -5 999999 1\",\n\"a c #000000\",\n};\n"
    for name, data in {"psd.png": psd, "psd.tif": psd, "psd.bmp": psd, "psd.pns": psd, "xpm.png": xpm,
                       "xpm.tif": xpm, "xpm.bmp": xpm, "xpm.pns": xpm}.items():
        write(name, data)
    # A picture whose text chunk libpng passes over with a warning but whose
    # metadata Exiv2 cannot read.
    png = open(os.path.join(folder, "rgb8.png"), "rb").read()
    text = chunk(b"zTXt", b"Comment\0\0" + b"\x78\x9cno deflate data")
    write("damaged_text.png", png[:33] + text + png[33:])
    pair = open(os.path.join(folder, "pair16.pns.png"), "rb").read()
    write("damaged_text.pns", pair[:33] + text + pair[33:])
    # XMP packets that take Exiv2 minutes to parse: 50,000 properties side by
    # side in a PNG and in a TIFF, and 3 MiB of array items in a PNG.
    many = xmp_packet("".join("<dc:p%d>v%d</dc:p%d>" % (i, i, i) for i in range(50000)))
    items = xmp_packet("<dc:subject><rdf:Bag>" + "<rdf:li>item</rdf:li>" * 150000 + "</rdf:Bag></dc:subject>")
    write("xmp-many.png", with_xmp(png, many))
    write("xmp-long.png", with_xmp(png, items))
    width, height = 4, 2
    pixels = bytes(range(width * height * 3))
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, 0), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, 0), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels)), (700, 1, len(many), 0)]
    ifd_at = 8
    data_at = ifd_at + 2 + 12 * len(entries) + 4
    bits_at, pixels_at, xmp_at = data_at, data_at + 6, data_at + 6 + len(pixels)
    ifd = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        value = {258: bits_at, 273: pixels_at, 700: xmp_at}.get(tag, value)
        inline = kind == 3 and count == 1
        ifd += struct.pack("<HHI", tag, kind, count) + (struct.pack("<HH", value, 0) if inline else struct.pack("<I", value))
    write("xmp-many.tif", b"II*\0" + struct.pack("<I", ifd_at) + ifd + struct.pack("<I", 0) + struct.pack("<3H", 8, 8, 8) +
          pixels + many)
    # A healthy picture of one format behind the extension of another.
    write("png.bmp", open(os.path.join(folder, "rgb8.png"), "rb").read())
    write("bmp.gif", open(os.path.join(folder, "rgb8.bmp"), "rb").read())
    # A healthy picture of a format that no loader advertises, under its own
    # name and under a picture's.
    ppm = cv2.imencode(".ppm", cv2.imread(os.path.join(folder, "rgb8.png")))[1].tobytes()
    write("ppm.ppm", ppm)
    write("ppm.png", ppm)


def u8(rng, *shape):
    return rng.integers(0, 256, size=shape, dtype=np.uint8)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    rng = np.random.default_rng(7)

    def u8(*shape):
        return rng.integers(0, 256, size=shape, dtype=np.uint8)

    def u16(*shape):
        return rng.integers(0, 65536, size=shape, dtype=np.uint16)

    files = {
        "rgb8.png": u8(7, 13, 3),
        "rgba8.png": u8(7, 13, 4),
        "grey8.png": u8(7, 13),
        "rgb16.png": u16(5, 11, 3),
        "grey16.png": u16(5, 11),
        "rgba16.png": u16(5, 11, 4),
        "rgb8.bmp": u8(7, 13, 3),
        "rgb8.tif": u8(7, 13, 3),
        "rgb16.tif": u16(5, 11, 3),
        "colour.jpg": u8(9, 17, 3),
        "grey.jpg": u8(9, 17),
        "odd_pair.png": u8(4, 7, 3),
        "pair16.pns.png": u16(5, 12, 3),
    }
    for name, image in files.items():
        if not cv2.imwrite(os.path.join(folder, name), image):
            sys.exit("cannot write " + name)
    palette_bmp(os.path.join(folder, "palette8.bmp"), 9, 5, rng)
    palettes = ["palette8.bmp"]
    for bits in (1, 4):
        palette_png(os.path.join(folder, "palette%d.png" % bits), 11, 6, bits, rng)
        palette_bmp_bits(os.path.join(folder, "palette%d.bmp" % bits), 11, 6, bits, rng)
        palettes += ["palette%d.png" % bits, "palette%d.bmp" % bits]
    for name in list(files) + palettes:
        path = os.path.join(folder, name)
        write_raw(path + ".cvref", cv2.imread(path, cv2.IMREAD_UNCHANGED))
    # The same 16-bit picture in tiles of 256 x 256 pixels, far larger than
    # itself, as libvips writes it.
    subprocess.run(["vips", "copy", os.path.join(folder, "rgb16.tif"),
                    os.path.join(folder, "tiled16.tif") + "[tile,tile-width=256,tile-height=256]"], check=True)
    hostile_files(folder, rng)
    raw_files(folder)


# The names ImageFileFuzz gives its inputs, picked by their first byte.
FUZZ_NAMES = [".jpg", ".jps", ".tif", ".png", ".pns", ".bmp", ".dng", ".gif"]


def fuzz_seeds(folder):
    """Every picture of the tests as a fuzzer input under its own extension."""
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        extension = os.path.splitext(name)[1]
        if os.path.isfile(path) and extension in FUZZ_NAMES and os.path.getsize(path) < 65536:
            data = open(path, "rb").read()
            with open(path + ".seed", "wb") as out:
                out.write(bytes([FUZZ_NAMES.index(extension)]) + data)
    for name in os.listdir(folder):
        if not name.endswith(".seed"):
            os.remove(os.path.join(folder, name))


if __name__ == "__main__":
    if sys.argv[1] == "--xmp-png":
        count = int(sys.argv[2])
        ok, small = cv2.imencode(".png", np.zeros((8, 8, 3), np.uint8))
        with open(sys.argv[3], "wb") as out:
            out.write(with_xmp(small.tobytes(), xmp_packet("".join("<dc:p%d>v%d</dc:p%d>" % (i, i, i)
                                                                   for i in range(count)))))
        sys.exit(0)
    if sys.argv[2:] == ["--header-files"]:
        os.makedirs(sys.argv[1], exist_ok=True)
        raw_files(sys.argv[1])
        thumbnail_files(sys.argv[1])
        sys.exit(0)
    main()
    if "--fuzz-seeds" in sys.argv[2:]:
        fuzz_seeds(sys.argv[1])
