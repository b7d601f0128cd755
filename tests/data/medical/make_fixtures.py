#!/usr/bin/env python3
"""Writes the small seed files of the medical header fuzz target into this folder.

Each file is a minimal but valid header of one kind the medical reader recognises, so that the
fuzzer starts from every reader's main path. Run it from anywhere; it writes beside itself.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def put(buf, at, data):
    if len(buf) < at + len(data):
        buf.extend(b"\0" * (at + len(data) - len(buf)))
    buf[at:at + len(data)] = data


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(bytes(data))


# Interfile header with its samples in the same file (4 x 2, one byte each, at offset 256).
interfile = (b"!INTERFILE :=\r\n!imaging modality := nucmed\r\n!matrix size [1] := 4\r\n"
             b"!matrix size [2] := 2\r\n!number format := unsigned integer\r\n"
             b"!number of bytes per pixel := 1\r\n!data offset in bytes := 256\r\n"
             b"scaling factor (mm/pixel) [1] := 2.5\r\n!END OF INTERFILE :=\r\n")
write("interfile_inline.hdr", interfile.ljust(256, b" ") + bytes(range(8)))

# PAR header of a 24-slice scan.
write("scan.par", b"# === DATA DESCRIPTION FILE ======================\n#\n"
      b".    Max. number of slices/locations    :   24\n"
      b".    Image pixel size [8 or 16 bits]    :   16\n"
      b".    Scan resolution  (x, y)            :   256  256\n"
      b".    Recon resolution (x, y)            :   256  256\n"
      b".    FOV (ap,fh,rl) [mm]                :   240.000  120.000  240.000\n"
      b"# === IMAGE INFORMATION ===\n"
      b"  1   1    1  1 0 2     0  16 2.5   256  256 0.00000 1.22100\n\n")

# ECAT 7 volume: one 4 x 4 x 2 matrix at block 3.
ecat = bytearray(2048)
put(ecat, 0, b"MATRIX72v")
put(ecat, 50, struct.pack(">h", 7))
put(ecat, 352, struct.pack(">hhh", 2, 1, 1))
put(ecat, 512 + 4, struct.pack(">i", 2))
put(ecat, 512 + 16, struct.pack(">iiii", 1, 3, 4, 1))
put(ecat, 1024 + 4, struct.pack(">hhh", 4, 4, 2))
put(ecat, 1024 + 34, struct.pack(">fff", 0.2, 0.2, 0.3))
write("volume.v", ecat)

# GE Genesis disk file: "IMGF" at 3228, 16 x 8 samples at 8432.
genesis = bytearray(8432 + 16 * 8 * 2)
c = 3228
put(genesis, c, b"IMGF")
put(genesis, c + 4, struct.pack(">iiiii", 8432 - c, 16, 8, 16, 0))
put(genesis, 2320, struct.pack(">h", 7))
put(genesis, 2336, struct.pack(">f", 3.5))
put(genesis, 2360, struct.pack(">ff", 0.75, 0.5))
write("genesis.MR", genesis)

# Siemens Magnetom Vision: an 8 x 8 matrix.
vision = bytearray(6144 + 2 * 8 * 8)
put(vision, 96, b"SIEMENS")
put(vision, 1544, struct.pack(">d", 4.0))
put(vision, 2864, struct.pack(">i", 8))
put(vision, 3744, struct.pack(">dd", 200.0, 200.0))
write("vision.ima", vision)

# Siemens Somatom Plus: 4 x 3 samples at 8192.
plus = bytearray(8192 + 2 * 4 * 3)
put(plus, 0, b"SIEMENS")
put(plus, 1800, struct.pack(">d", 3.0))
put(plus, 4100, struct.pack(">i", 5))
put(plus, 4108, struct.pack(">i", 9))
put(plus, 4992, struct.pack(">dd", 40.0, 30.0))
put(plus, 5340, struct.pack(">ii", 4, 3))
write("somatom_plus.img", plus)
