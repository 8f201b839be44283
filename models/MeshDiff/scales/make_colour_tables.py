#!/usr/bin/env python3
"""Writes the ten colour-table images of the model comparison and their Qt
resource file: make_colour_tables.py OUTPUT_FOLDER.

Only the middle row of an image is read by the program; every row here holds
the same colours. Graded tables join their eleven stops linearly (0 %, 10 %
... 100 % of the last column); banded tables are runs of one colour each, with
their own end columns where the table has them."""
import os
import struct
import sys
import zlib

GRADED = "graded"
BANDED = "banded"

# file name, width, height, kind, colours, extra (middle pixel or end columns)
TABLES = [
    ("BlueWhiteOrangeRed_labelbar.png", 1250, 289, GRADED,
     "111B3D 285FAB 63ADDD AEE0F8 E6F5FB FFFFFF FDF3C5 FDC455 F7792B D72828 5B0D10", None),
    ("BlueGreyOrangeRed_labelbar2.png", 1250, 289, GRADED,
     "111B3D 285FAB 63ADDD AEE0F8 E6F5FB FBFBFB FDF3C5 FDC455 F7792B D72828 5B0D10", None),
    ("Blue_Grey_Red_labelbar2.png", 1250, 288, GRADED,
     "00007F 0101B1 0101E4 3131FF 9696FC 878487 F08F8F FF3232 E50101 B10101 7F0101", {"middle": "868486"}),
    ("GMT_polar_labelbar.png", 1250, 289, BANDED,
     "0C0CFF 2626FF 3F3FFF 5959FF 7272FF 8C8CFF A5A5FF BFBFFF D8D8FF F2F2FF "
     "FFF2F2 FFD8D8 FFBFBF FFA5A5 FF8C8C FF7272 FF5959 FF3F3F FF2626 FF0C0C", {"ends": ("07079F", "9F0707")}),
    ("MPL_seismic_labelbar.png", 1250, 288, GRADED,
     "000031 000092 0000DB 3434FF 9C9CFF FDFDFF FF9999 FF3131 E30000 AF0000 4F0000", {"middle": "FFF9F9"}),
    ("MPL_seismic_grey.png", 1250, 288, GRADED,
     "000031 000092 0000DB 3434FF 9C9CFF F8F8FA FF9999 FF3131 E30000 AF0000 4F0000", {"middle": "FAF5F5"}),
    ("BlueGreenWhiteYellowRed.png", 1250, 288, GRADED,
     "360055 2500CD 0121D3 068D42 69D16E FFFFFF FFFF64 FFEC00 FFB500 FF680E 9F0000", {"middle": "FFFFFF"}),
    ("Anomaly_Color_Table3.png", 978, 291, BANDED,
     "6909DF 573FE5 3863F5 3286FF 3CAAFF 49D4FF 55F8FF 5BFFE2 68FFBC 7DFF96 94FF7C A5FF87 B5FF91 "
     "C5FF9A C4EEA5 C1DCAF C0CAB9 CACAB6 DBDCA5 EDEE95 FEFE81 FDEC55 FBD91F FAC400 F9B200 F8A000 "
     "F78D00 F67700 F55200 F42400 F40000 EB001B E2004D", None),
    ("temp_diff_18lev_labelbar2.png", 1250, 288, BANDED,
     "071E46 072F6B 08579C 2171B5 4292C7 5AA0CD 78BFD6 AADCE6 DBF5FF C3C3C3 FFE0E0 FCBBAA FC9272 "
     "FB6A4A F03C2B CC181E A60F14 780A0F 5F0000", {"ends": ("04132C", "3B0000")}),
    ("MeshLabJet.png", 348, 71, GRADED,
     "000080 0000DF 0046FF 00ACFF 11FFED 78FF86 DFFF1F FFBB00 FF5500 ED0000 8A0000", None),
]


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def row_of(width, kind, colours, extra):
    stops = [rgb(c) for c in colours.split()]
    row = []
    if kind == GRADED:
        last = width - 1
        for x in range(width):
            t = x * (len(stops) - 1) / last
            k = min(int(t), len(stops) - 2)
            f = t - k
            row.append(tuple(round(a + (b - a) * f) for a, b in zip(stops[k], stops[k + 1])))
    else:
        for x in range(width):
            row.append(stops[min(x * len(stops) // width, len(stops) - 1)])
    extra = extra or {}
    if "middle" in extra:
        row[width // 2] = rgb(extra["middle"])
    if "ends" in extra:
        row[0] = rgb(extra["ends"][0])
        row[-1] = rgb(extra["ends"][1])
    return row


def write_png(path, width, height, row):
    line = b"\x00" + bytes(c for pixel in row for c in pixel)
    raw = line * height

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
                  chunk(b"IEND", b""))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    entries = []
    for name, width, height, kind, colours, extra in TABLES:
        write_png(os.path.join(folder, name), width, height, row_of(width, kind, colours, extra))
        entries.append('    <file>%s</file>' % name)
    with open(os.path.join(folder, "MeshDiffScales.qrc"), "w") as qrc:
        qrc.write('<RCC>\n  <qresource prefix="/Scales">\n%s\n  </qresource>\n</RCC>\n' % "\n".join(entries))


if __name__ == "__main__":
    main()
