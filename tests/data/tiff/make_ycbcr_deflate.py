# Writes the small YCbCr TIFF files with Deflate strips or tiles kept beside this script:
#   python3 make_ycbcr_deflate.py tests/data/tiff
# Their colour is converted by libtiff's own reader (YCbCr outside JPEG); the "none-decode" files
# hold chunks that do not inflate, the "one-decodes" file one good strip among damaged ones.
import struct, zlib, sys

def tiff(path, w, h, chunks, tiled, cw, ch):
    # chunks: the stored bytes of each strip or tile, in order
    entries = []
    extra = bytearray()
    base = 8
    # layout: header(8) | chunk data | extra arrays | IFD
    data = bytearray()
    offs = []
    for c in chunks:
        offs.append(base + len(data)); data += c
        if len(data) % 2: data += b'\0'
    pos = base + len(data)
    def arr(fmt, vals):
        nonlocal pos
        b = struct.pack('<' + fmt * len(vals), *vals)
        o = pos; extra.extend(b); pos += len(b)
        if pos % 2: extra.extend(b'\0'); pos += 1
        return o
    SHORT, LONG = 3, 4
    def ent(tag, typ, vals):
        n = len(vals)
        size = (2 if typ == SHORT else 4) * n
        if size <= 4:
            v = struct.pack('<' + ('H' if typ == SHORT else 'I') * n, *vals).ljust(4, b'\0')
        else:
            v = struct.pack('<I', arr('H' if typ == SHORT else 'I', vals))
        entries.append((tag, typ, n, v))
    ent(256, LONG, [w]); ent(257, LONG, [h]); ent(258, SHORT, [8, 8, 8]); ent(259, SHORT, [8])
    ent(262, SHORT, [6])
    if not tiled: ent(273, LONG, offs)
    ent(277, SHORT, [3])
    if not tiled:
        ent(278, LONG, [ch]); ent(279, LONG, [len(c) for c in chunks])
    ent(284, SHORT, [1])
    if tiled:
        ent(322, LONG, [cw]); ent(323, LONG, [ch]); ent(324, LONG, offs); ent(325, LONG, [len(c) for c in chunks])
    ent(530, SHORT, [1, 1])
    entries.sort()
    ifd = struct.pack('<H', len(entries)) + b''.join(struct.pack('<HHI', t, ty, n) + v for t, ty, n, v in entries) + struct.pack('<I', 0)
    out = b'II*\0' + struct.pack('<I', pos) + bytes(data) + bytes(extra) + ifd
    open(path, 'wb').write(out)

garbage = lambda i: bytes([0x5a ^ i, 0xa5, 0x13, 0x37, 0x99, 0x42, 0x24, 0x81])
d = sys.argv[1]
# 20 x 20, tiles of 16 x 16: four tiles, none of which inflates.
tiff(d + '/ycbcr-deflate-tiles-none-decode.tif', 20, 20, [garbage(i) for i in range(4)], True, 16, 16)
# 20 x 12, one row a strip: twelve strips, none of which inflates.
tiff(d + '/ycbcr-deflate-strips-none-decode.tif', 20, 12, [garbage(i) for i in range(12)], False, 20, 1)
# The same with strip 5 whole: mid grey (Y 128, Cb 128, Cr 128).
good = zlib.compress(bytes([128] * 60))
tiff(d + '/ycbcr-deflate-strips-one-decodes.tif', 20, 12, [good if i == 5 else garbage(i) for i in range(12)], False, 20, 1)
# Whole files whose colour only libtiff's conversion reads: a gradient in every channel, in tiles
# of 16 x 16 over 20 x 20 (edge tiles partly outside) and in strips of 3 rows over 20 x 10 (the
# last strip one row).
def gradient(w, h, x0, y0, cw, ch):
    out = bytearray()
    for y in range(ch):
        for x in range(cw):
            X, Y = x0 + x, y0 + y
            if X >= w or Y >= h: out += bytes(3)
            else: out += bytes([(X * 11 + Y * 7) % 200 + 30, 100 + X * 3, 160 - Y * 4])
    return zlib.compress(bytes(out))
tiff(d + '/ycbcr-deflate-tiles-gradient.tif', 20, 20,
     [gradient(20, 20, tx * 16, ty * 16, 16, 16) for ty in range(2) for tx in range(2)], True, 16, 16)
tiff(d + '/ycbcr-deflate-strips-of-3-gradient.tif', 20, 10,
     [gradient(20, 10, 0, s * 3, 20, min(3, 10 - s * 3)) for s in range(4)], False, 20, 3)
# One column wide, 7 rows in strips of 3: every row its own grey (Y 20 + 30 * row, Cb 128, Cr 128).
tiff(d + '/ycbcr-deflate-one-column-greys.tif', 1, 7,
     [zlib.compress(b''.join(bytes([20 + 30 * y, 128, 128]) for y in range(s * 3, min(7, s * 3 + 3))))
      for s in range(3)], False, 1, 3)
