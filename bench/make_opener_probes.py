#!/usr/bin/env python3
"""Writes the crafted files of the opener's bounds into a folder (bench/opener_bounds.sh):
many tiny frames, pages and layers, and frames that claim far more pixels than their bytes."""
import struct
import sys
import zlib
from pathlib import Path


def gif_of_dots(count):
    """A 1 x 1 GIF of `count` one-pixel frames (15 bytes each)."""
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255]))
    frame = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + bytes([2, 2, 0x44, 0x01, 0])
    out += frame * count
    out += b"\x3b"
    return bytes(out)


def layered_of_dots(count):
    """A layered file of `count` layers of 1 x 1."""
    out = bytearray(struct.pack("<HHHH", count, 1, 1, 0))
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = c.compress(b"\x10\x20\x30\xff") + c.flush()
    for i in range(count):
        name = ("Layer %d" % i).encode()
        out += bytes([len(name)]) + name + bytes(127 - len(name))
        out += struct.pack("<iI", 255, len(block)) + block + struct.pack("<H", 0)
    return bytes(out)


def tiff_of_pages(count):
    """A little-endian TIFF of `count` grey pages of 1 x 1."""
    entries = 9
    ifd_size = 2 + entries * 12 + 4
    out = bytearray(b"II*\x00" + struct.pack("<I", 8))
    for i in range(count):
        at = len(out)
        pixel_at = at + ifd_size
        nxt = pixel_at + 2 if i + 1 < count else 0
        tags = [(256, 3, 1, 1), (257, 3, 1, 1), (258, 3, 1, 8), (259, 3, 1, 1), (262, 3, 1, 1),
                (273, 4, 1, pixel_at), (277, 3, 1, 1), (278, 3, 1, 1), (279, 4, 1, 1)]
        out += struct.pack("<H", entries)
        for tag, kind, n, value in tags:
            out += struct.pack("<HHII", tag, kind, n, value)
        out += struct.pack("<I", nxt)
        out += bytes([i & 255, 0])
    return bytes(out)


def chunk(fourcc, data):
    return fourcc + struct.pack("<I", len(data)) + data + (b"\x00" if len(data) & 1 else b"")


def avi(width, height, frames, compression, bits, frame_data, length=None):
    """An AVI of one video stream whose frames are `frame_data` each, with its index."""
    length = frames if length is None else length
    avih = struct.pack("<IIIIIIIIII", 100000, 0, 0, 0x10, length, 0, 1, 0, width, height) + bytes(16)
    strh = b"vids" + bytes(4) + struct.pack("<IHHIIIIIIIIhhhh", 0, 0, 0, 0, 1, 10, 0, length, 0, 0, 0, 0, 0,
                                            width, height)
    table = bytes(4 * 256) if bits == 8 else b""
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, 0, 0, 0, 256 if bits == 8 else 0,
                       0) + table
    hdrl = b"hdrl" + chunk(b"avih", avih) + chunk(b"LIST", b"strl" + chunk(b"strh", strh) + chunk(b"strf", strf))
    movi = bytearray(b"movi")
    index = bytearray()
    for i in range(frames):
        index += b"00dc" + struct.pack("<III", 0x10 if i == 0 else 0, len(movi), len(frame_data))
        movi += chunk(b"00dc", frame_data)
    body = b"AVI " + chunk(b"LIST", hdrl) + chunk(b"LIST", bytes(movi)) + chunk(b"idx1", bytes(index))
    return b"RIFF" + struct.pack("<I", len(body)) + body


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "gif-100000-dots.gif").write_bytes(gif_of_dots(100000))
    (folder / "layered-20000-dots.brml").write_bytes(layered_of_dots(20000))
    (folder / "tiff-10000-pages.tif").write_bytes(tiff_of_pages(10000))
    # 48 RLE8 frames of 4096 x 4096, each an end-of-picture code: 3 GB of pixels from 1.5 KB.
    (folder / "avi-rle-4096-end-codes.avi").write_bytes(avi(4096, 4096, 48, 1, 8, b"\x00\x01"))
    # 40 uncompressed 64 x 64 frames: a small real video, which opens.
    (folder / "avi-40-small-frames.avi").write_bytes(avi(64, 64, 40, 0, 24, bytes(64 * 64 * 3)))


if __name__ == "__main__":
    main()
