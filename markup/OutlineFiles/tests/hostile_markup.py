#!/usr/bin/env python3
"""Writes markup files and contour projects that ask a reader for far more
memory than their size: python3 hostile_markup.py KIND PATH.

KIND is one of
  bomb      a compressed markup whose document inflates to 268,435,392 bytes
            of "[0,0,..." (about 260 KB on disk)
  zeros     a plain markup of 60 MB of "0," in one point array
  frames    a plain markup of 403,482 empty frames (63 MiB), each its own
            container under its own frame index
  contours  a contour project of 330,000 one-point contours (16 MB)
  empty     a contour project of 1,600,000 empty contours (16 MB)
"""
import base64
import sys
import zlib

DATA = '{"serid":"com.velquor.vk.COutlineDataFormat/1.1","frames":[0,0,'
CONTAINER = ('{"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":'
             '"com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0","Values":[{"serid":'
             '"com.velquor.C2dContourFormat/1.0","points":{"serid":"com.velquor.C2dPointFArrayFormat/1.0",'
             '"points":[')
CLOSE = '0]}}]}}],"userdata":[],"metadata":{"serid":' \
        '"com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1","Values":[]}}}'


def markup(total, out):
    """Writes a document of `total` bytes through out(); the points are "0,"."""
    head = '{"data":' + DATA + CONTAINER
    middle = total - len(head) - len(CLOSE)
    out(head.encode())
    chunk = b'0,' * (1 << 19)
    left = middle
    while left >= len(chunk):
        out(chunk)
        left -= len(chunk)
    out(b'0,' * (left // 2) + b' ' * (left % 2))
    out(CLOSE.encode())


def bomb(path):
    total = 268435392
    packer = zlib.compressobj(9)
    parts = []
    markup(total, lambda b: parts.append(packer.compress(b)))
    parts.append(packer.flush())
    data = base64.b64encode(b''.join(parts)).decode()
    with open(path, 'w') as f:
        f.write('{"FormatVer":"1.0","Compressed":true,"Data":"%s","Size":%d}' % (data, total))


def zeros(path):
    with open(path, 'wb') as f:
        markup(60 << 20, f.write)


def frames(path, count=403482):
    """Frame i, view 0, an empty container, for every i below count."""
    empty = ('{"serid":"com.velquor.C2dContourContainerFormat/1.0","contours":{"serid":'
             '"com.velquor.general.qvl.GenericCollectionImplementationFormat/1.0","Values":[]}}')
    with open(path, 'w') as f:
        f.write('{"FormatVer":"1.0","Data":{"data":{"serid":"com.velquor.vk.COutlineDataFormat/1.1","frames":[')
        f.write(','.join('%d,0,%s' % (i, empty) for i in range(count)))
        f.write('],"userdata":[],"metadata":{"serid":'
                '"com.velquor.general.qvl.GenericSimpleMapImplementationFormat/1.1","Values":[]}}}}')


def project(path, count, contour):
    with open(path, 'w') as f:
        f.write('<?xml version="1.0"?>\n<WexalProject><Photos><Photo><ImageHeight>1080</ImageHeight>'
                '</Photo></Photos><Inclusions><Inclusion>')
        f.write(contour * count)
        f.write('</Inclusion></Inclusions></WexalProject>\n')


KINDS = {
    'bomb': bomb,
    'zeros': zeros,
    'frames': frames,
    'contours': lambda p: project(p, 330000, '<Contour><Point><X>7</X><Y>5</Y></Point></Contour>'),
    'empty': lambda p: project(p, 1600000, '<Contour/>'),
}

if __name__ == '__main__':
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    KINDS[sys.argv[1]](sys.argv[2])
