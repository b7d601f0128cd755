#!/usr/bin/env python3
"""Checks an installer written by the installer-script compiler, byte by byte.

Usage:
    verify_installer.py OUTPUT_DIR [--base NAME] [--manifest FILE] [--engine FILE] [--loader FILE]

OUTPUT_DIR   the compiler's output folder.
--base       the output base name (default "setup").
--manifest   a text file naming one source file per line, in the order of the file locations;
             every compressed file is inflated and compared with its source.
--engine     the setup engine stub; the engine inside the installer (or the copy of it) must equal it.
--loader     the loader stub; the single-file installer must start with it (bytes 48 to 59 aside).

Checks every identifier, CRC-32, Adler-32, size and offset of the header stream, the messages
block, the data stream, the disk files and the loader table, and inflates every compressed file.
Exits 0 when everything holds; otherwise prints the first fault and exits 1.
Only the standard library is used (struct, zlib, binascii, sys, os).
"""
import binascii
import os
import struct
import sys
import zlib

ID_HEADER = b"i1.2.10--32\x1a"
ID_MESSAGES = b"m1.2.0-----\x1a"
ID_ZLB = b"zlb\x1a"
ID_DISK = b"idska32\x1a"
LOADER_ID = b"rDlPtS02"
LOADER_MAGIC = 0x78566587
CHUNK = 4096
MESSAGE_COUNT = 145

# Number of strings and size of the fixed part of each entry record.
ENTRY_LAYOUT = {
    "dir": (1, 9),
    "file": (3, 24),
    "icon": (6, 13),
    "ini": (4, 9),
    "registry": (3, 14),
    "delete": (1, 9),
    "run": (3, 10),
}


class Fault(Exception):
    pass


def fail(text):
    raise Fault(text)


def crc32(data):
    return binascii.crc32(data) & 0xFFFFFFFF


def adler32(data):
    return zlib.adler32(data) & 0xFFFFFFFF


def u32(buf, pos, what):
    if pos < 0 or pos + 4 > len(buf):
        fail("%s: u32 at %d lies outside the data (%d bytes)" % (what, pos, len(buf)))
    return struct.unpack_from("<I", buf, pos)[0]


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def read_block(buf, pos, what):
    """Reads a compressed block at pos; returns (content, end position)."""
    header_crc = u32(buf, pos, what + " HeaderCrc")
    comp_size = u32(buf, pos + 4, what + " CompressedSize")
    uncomp_size = u32(buf, pos + 8, what + " UncompressedSize")
    if crc32(buf[pos + 4:pos + 12]) != header_crc:
        fail("%s: HeaderCrc 0x%08X does not match the size fields (0x%08X)"
             % (what, header_crc, crc32(buf[pos + 4:pos + 12])))
    stored = comp_size == 0xFFFFFFFF
    body_len = uncomp_size if stored else comp_size
    p = pos + 12
    joined = bytearray()
    remaining = body_len
    index = 0
    while remaining > 0:
        n = min(CHUNK, remaining)
        chunk_crc = u32(buf, p, "%s chunk %d CRC" % (what, index))
        if p + 4 + n > len(buf):
            fail("%s: chunk %d runs past the end of the data" % (what, index))
        body = buf[p + 4:p + 4 + n]
        if crc32(body) != chunk_crc:
            fail("%s: chunk %d CRC-32 0x%08X does not match its bytes (0x%08X)"
                 % (what, index, chunk_crc, crc32(body)))
        joined += body
        p += 4 + n
        remaining -= n
        index += 1
    if stored:
        content = bytes(joined)
    else:
        d = zlib.decompressobj()
        try:
            content = d.decompress(bytes(joined))
        except zlib.error as e:
            fail("%s: the chunk bodies are not a zlib stream (%s)" % (what, e))
        if not d.eof:
            fail("%s: the zlib stream does not end within CompressedSize" % what)
        if d.unused_data:
            fail("%s: %d bytes follow the end of the zlib stream" % (what, len(d.unused_data)))
        if len(content) != uncomp_size:
            fail("%s: inflates to %d bytes, UncompressedSize says %d" % (what, len(content), uncomp_size))
    return content, p


class Reader:
    def __init__(self, data, what):
        self.data = data
        self.pos = 0
        self.what = what

    def take(self, n, what):
        if n < 0 or self.pos + n > len(self.data):
            fail("%s: %s of %d bytes at %d runs past the end (%d bytes)"
                 % (self.what, what, n, self.pos, len(self.data)))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u32(self, what):
        return struct.unpack("<I", self.take(4, what))[0]


def read_entry(r, kind, index):
    nstrings, fixed = ENTRY_LAYOUT[kind]
    what = "%s entry %d" % (kind, index)
    length = r.u32(what + " Length")
    start = r.pos
    strings = []
    for i in range(nstrings):
        n = r.u32("%s string %d length" % (what, i))
        strings.append(r.take(n, "%s string %d" % (what, i)))
    fixed_bytes = r.take(fixed, what + " fixed part")
    if r.pos - start != length:
        fail("%s: Length says %d, the record holds %d bytes" % (what, length, r.pos - start))
    return strings, fixed_bytes


def check_messages(buf, pos, what):
    content, end = read_block(buf, pos, what)
    if content[:12] != ID_MESSAGES:
        fail("%s: identifier %r, expected %r" % (what, content[:12], ID_MESSAGES))
    if len(content) < 328:
        fail("%s: content of %d bytes is shorter than its 328-byte head" % (what, len(content)))
    count, total, total_not, pad, lengths_adler, texts_adler = struct.unpack_from("<6I", content, 12)
    if count != MESSAGE_COUNT:
        fail("%s: MessageCount %d, expected %d" % (what, count, MESSAGE_COUNT))
    if total != len(content):
        fail("%s: TotalSize %d, the content holds %d bytes" % (what, total, len(content)))
    if total_not != (~total) & 0xFFFFFFFF:
        fail("%s: TotalSizeNot 0x%08X is not the complement of TotalSize" % (what, total_not))
    if pad != 2:
        fail("%s: TablePad %d, expected 2" % (what, pad))
    table = content[36:36 + 290]
    if adler32(table) != lengths_adler:
        fail("%s: LengthsAdler 0x%08X does not match the length table (0x%08X)"
             % (what, lengths_adler, adler32(table)))
    if content[326:328] != b"\0\0":
        fail("%s: the two pad bytes after the length table are not zero" % what)
    lengths = struct.unpack_from("<145H", content, 36)
    p = 328
    texts = bytearray()
    for i, n in enumerate(lengths):
        if n == 0 or n % 4:
            fail("%s: message %d has padded length %d (not a positive multiple of 4)" % (what, i, n))
        if p + n > len(content):
            fail("%s: message %d runs past the end of the block" % (what, i))
        body = content[p:p + n]
        z = body.find(b"\0")
        if z < 0:
            fail("%s: message %d has no terminating zero" % (what, i))
        if n != ((z + 1 + 3) // 4) * 4:
            fail("%s: message %d of %d characters has padded length %d" % (what, i, z, n))
        if body[z:] != b"\0" * (n - z):
            fail("%s: message %d is not padded with zero bytes" % (what, i))
        texts += body[:z + 1]
        p += n
    if p != len(content):
        fail("%s: %d bytes follow the last message" % (what, len(content) - p))
    if adler32(bytes(texts)) != texts_adler:
        fail("%s: TextsAdler 0x%08X does not match the texts (0x%08X)"
             % (what, texts_adler, adler32(bytes(texts))))
    if total != 328 + sum(lengths):
        fail("%s: TotalSize %d is not 328 + the padded lengths" % (what, total))
    return end


def check_header(buf, pos, what):
    """Checks the header stream at pos; returns (end position, header dict)."""
    if buf[pos:pos + 12] != ID_HEADER:
        fail("%s: identifier %r, expected %r" % (what, buf[pos:pos + 12], ID_HEADER))
    content, p = read_block(buf, pos + 12, what + " main block")
    r = Reader(content, what + " main block")
    length = r.u32("TInstallHeader Length")
    start = r.pos
    strings = []
    for i in range(7):
        n = r.u32("TInstallHeader string %d length" % i)
        strings.append(r.take(n, "TInstallHeader string %d" % i))
    fixed = r.take(80, "TInstallHeader fixed part")
    if r.pos - start != length:
        fail("%s: TInstallHeader Length %d, the record holds %d bytes" % (what, length, r.pos - start))
    counts = struct.unpack_from("<13I", fixed, 0)
    (dir_n, file_n, loc_n, icon_n, ini_n, reg_n, idel_n, udel_n, run_n, urun_n,
     lic, before, after) = counts
    options = struct.unpack_from("<I", fixed, 76)[0]
    if options >> 22:
        fail("%s: Options 0x%08X sets bits 22 to 31" % (what, options))
    password_crc = struct.unpack_from("<I", fixed, 68)[0]
    if bool(options & (1 << 16)) != (password_crc != 0):
        fail("%s: Password option bit and PasswordCrc disagree" % what)
    for name, n in (("licence", lic), ("information-before", before), ("information-after", after)):
        if n > 32000:
            fail("%s: %s text of %d bytes is larger than 32000" % (what, name, n))
        r.take(n, name + " text")
    wiz = r.u32("wizard picture size")
    r.take(wiz, "wizard picture")
    files = []
    for kind, n in (("dir", dir_n), ("file", file_n), ("icon", icon_n), ("ini", ini_n),
                    ("registry", reg_n), ("delete", idel_n), ("delete", udel_n),
                    ("run", run_n), ("run", urun_n)):
        for i in range(n):
            strs, fx = read_entry(r, kind, i)
            if kind == "file":
                files.append((strs, fx))
    if r.pos != len(content):
        fail("%s: %d bytes follow the last entry of the main block" % (what, len(content) - r.pos))
    for i, (strs, fx) in enumerate(files):
        loc, attribs, reserved = struct.unpack_from("<iII", fx, 8)
        copy_mode, file_opts, file_type = struct.unpack_from("<BHB", fx, 20)
        if reserved != 0:
            fail("%s: file entry %d Reserved is %d" % (what, i, reserved))
        if file_type > 2:
            fail("%s: file entry %d FileType %d" % (what, i, file_type))
        if loc == -1:
            if not strs[0]:
                fail("%s: external file entry %d has no SourceFilename" % (what, i))
        elif not 0 <= loc < loc_n:
            fail("%s: file entry %d LocationIndex %d outside 0..%d" % (what, i, loc, loc_n - 1))
        elif strs[0]:
            fail("%s: file entry %d with a location also has a SourceFilename" % (what, i))
    loc_content, p = read_block(buf, p, what + " location block")
    if len(loc_content) != 41 * loc_n:
        fail("%s: location block holds %d bytes for %d locations" % (what, len(loc_content), loc_n))
    locations = []
    for i in range(loc_n):
        (first, last, start_off, usize, csize, adl) = struct.unpack_from("<iiiiiI", loc_content, 41 * i)
        ms, ls, flags = struct.unpack_from("<IIB", loc_content, 41 * i + 32)
        if usize < 0 or csize <= 0 or start_off < 0 or first < 1 or last < first:
            fail("%s: location %d has FirstDisk %d LastDisk %d StartOffset %d sizes %d/%d"
                 % (what, i, first, last, start_off, usize, csize))
        if flags not in (0, 1, 2):
            fail("%s: location %d Flags %d" % (what, i, flags))
        if flags == 2 and (ms or ls):
            fail("%s: location %d has no version information but version fields set" % (what, i))
        locations.append(dict(first=first, last=last, start=start_off, usize=usize,
                              csize=csize, adler=adl))
    header = dict(strings=strings, options=options, locations=locations, files=files)
    return p, header


def check_zlb(item, loc, index, sources):
    """item: the 4-byte identifier and the compressed bytes of one location."""
    what = "location %d" % index
    if item[:4] != ID_ZLB:
        fail("%s: identifier %r at StartOffset, expected %r" % (what, item[:4], ID_ZLB))
    d = zlib.decompressobj()
    try:
        data = d.decompress(item[4:])
    except zlib.error as e:
        fail("%s: not a zlib stream (%s)" % (what, e))
    if not d.eof:
        fail("%s: zlib stream does not end within CompressedSize %d" % (what, loc["csize"]))
    if d.unused_data:
        fail("%s: %d bytes follow the zlib stream inside CompressedSize" % (what, len(d.unused_data)))
    if len(data) != loc["usize"]:
        fail("%s: inflates to %d bytes, UncompressedSize says %d" % (what, len(data), loc["usize"]))
    if adler32(data) != loc["adler"]:
        fail("%s: Adler32 0x%08X, the inflated bytes give 0x%08X" % (what, loc["adler"], adler32(data)))
    if struct.unpack(">I", item[-4:])[0] != loc["adler"]:
        fail("%s: the zlib trailer differs from the location's Adler32" % what)
    if sources is not None:
        src = read_file(sources[index])
        if src != data:
            fail("%s: inflated bytes differ from the source %s" % (what, sources[index]))


def check_data_stream(buf, pos, header, sources, what, expect_end=None):
    if buf[pos:pos + 8] != ID_DISK:
        fail("%s: identifier %r, expected %r" % (what, buf[pos:pos + 8], ID_DISK))
    size = u32(buf, pos + 8, what + " DataSize")
    if pos + size > len(buf):
        fail("%s: DataSize %d runs past the end of the file" % (what, size))
    if expect_end is not None and pos + size != expect_end:
        fail("%s: DataSize %d ends at %d, expected %d" % (what, size, pos + size, expect_end))
    p = 12
    for i, loc in enumerate(header["locations"]):
        if loc["first"] != 1 or loc["last"] != 1:
            fail("location %d: FirstDisk %d LastDisk %d without disk files" % (i, loc["first"], loc["last"]))
        if loc["start"] != p:
            fail("location %d: StartOffset %d, expected %d" % (i, loc["start"], p))
        end = p + 4 + loc["csize"]
        if end > size:
            fail("location %d: runs past DataSize" % i)
        check_zlb(buf[pos + p:pos + end], loc, i, sources)
        p = end
    if p != size:
        fail("%s: DataSize %d, the compressed files end at %d" % (what, size, p))


def check_disks(folder, base, header, sources):
    disks = []
    n = 1
    while True:
        path = os.path.join(folder, "%s.%d" % (base, n))
        if not os.path.isfile(path):
            break
        data = read_file(path)
        if data[:8] != ID_DISK:
            fail("disk %d: identifier %r, expected %r" % (n, data[:8], ID_DISK))
        if u32(data, 8, "disk %d size" % n) != len(data):
            fail("disk %d: size field %d, the file holds %d bytes" % (n, u32(data, 8, ""), len(data)))
        disks.append(data)
        n += 1
    if not disks:
        fail("no disk file %s.1" % base)
    # Walk the locations through the disks: each item continues at offset 12 of the next disk.
    disk, p = 1, 12
    for i, loc in enumerate(header["locations"]):
        if p >= len(disks[disk - 1]) and disk < len(disks):
            disk, p = disk + 1, 12
        if loc["first"] != disk or loc["start"] != p:
            fail("location %d: starts at disk %d offset %d, expected disk %d offset %d"
                 % (i, loc["first"], loc["start"], disk, p))
        need = 4 + loc["csize"]
        item = bytearray()
        while need > 0:
            avail = len(disks[disk - 1]) - p
            if avail <= 0:
                if disk >= len(disks):
                    fail("location %d: runs past the last disk" % i)
                disk, p = disk + 1, 12
                continue
            n = min(avail, need)
            item += disks[disk - 1][p:p + n]
            p += n
            need -= n
        if loc["last"] != disk:
            fail("location %d: LastDisk %d, its bytes end on disk %d" % (i, loc["last"], disk))
        check_zlb(bytes(item), loc, i, sources)
    if disk != len(disks) or p != len(disks[-1]):
        if not (not header["locations"] and len(disks) == 1):
            fail("bytes after the last compressed file (disk %d offset %d of %d disks)" % (disk, p, len(disks)))


def verify(folder, base, sources, engine, loader):
    exe_path = os.path.join(folder, base + ".exe")
    if not os.path.isfile(exe_path):
        fail("no installer %s" % exe_path)
    if os.path.exists(os.path.join(folder, "SETUP.TMP")):
        fail("SETUP.TMP was left in the output folder")
    exe = read_file(exe_path)
    single = len(exe) >= 60 and exe[48:52] == b"BrmS"
    if single:
        table_off, table_not = struct.unpack_from("<II", exe, 52)
        if (table_off + table_not) & 0xFFFFFFFF != 0xFFFFFFFF or table_off ^ table_not != 0xFFFFFFFF:
            fail("loader marker: TableOffset 0x%08X and its complement 0x%08X do not match" % (table_off, table_not))
        if table_off + 44 != len(exe):
            fail("loader table at %d is not the last 44 bytes of a %d-byte file" % (table_off, len(exe)))
        t = exe[table_off:]
        if t[:8] != LOADER_ID:
            fail("loader table identifier %r" % t[:8])
        (magic, total, eng_off, eng_csize, eng_size, eng_adler, msg_off, hdr_off,
         data_off) = struct.unpack_from("<9I", t, 8)
        if magic != LOADER_MAGIC:
            fail("loader table magic 0x%08X" % magic)
        if total != len(exe):
            fail("loader table TotalSize %d, the file holds %d bytes" % (total, len(exe)))
        if loader is not None:
            ldr = read_file(loader)
            if exe[:48] != ldr[:48] or exe[60:len(ldr)] != ldr[60:]:
                fail("the installer does not start with the loader stub")
            stub_size = len(ldr)
        else:
            stub_size = None
        # Engine: one zlib stream.
        if eng_off + eng_csize > msg_off:
            fail("engine (%d + %d) overlaps the messages block at %d" % (eng_off, eng_csize, msg_off))
        if eng_off + eng_csize != msg_off:
            fail("engine ends at %d, messages block starts at %d" % (eng_off + eng_csize, msg_off))
        d = zlib.decompressobj()
        try:
            eng = d.decompress(exe[eng_off:eng_off + eng_csize])
        except zlib.error as e:
            fail("engine: not a zlib stream (%s)" % e)
        if not d.eof or d.unused_data:
            fail("engine: zlib stream does not end exactly at EngineCompressedSize")
        if len(eng) != eng_size:
            fail("engine: inflates to %d bytes, EngineSize says %d" % (len(eng), eng_size))
        if adler32(eng) != eng_adler:
            fail("engine: EngineAdler 0x%08X, the engine gives 0x%08X" % (eng_adler, adler32(eng)))
        if engine is not None and read_file(engine) != eng:
            fail("engine: inflated bytes differ from %s" % engine)
        end = check_messages(exe, msg_off, "messages block")
        if end != hdr_off:
            fail("messages block ends at %d, header stream starts at %d" % (end, hdr_off))
        end, header = check_header(exe, hdr_off, "header stream")
        if end != table_off:
            fail("header stream ends at %d, loader table at %d" % (end, table_off))
        if data_off:
            if stub_size is not None and data_off != stub_size:
                fail("DataOffset %d differs from the loader's size %d" % (data_off, stub_size))
            check_data_stream(exe, data_off, header, sources, "data stream", expect_end=eng_off)
            if os.path.exists(os.path.join(folder, base + ".1")):
                fail("a disk file %s.1 lies beside a single-file installer" % base)
        else:
            if stub_size is not None and eng_off != stub_size:
                fail("EngineOffset %d differs from the loader's size %d" % (eng_off, stub_size))
            check_disks(folder, base, header, sources)
    else:
        if engine is not None and read_file(engine) != exe:
            fail("%s is not a copy of the setup engine" % exe_path)
        msg = read_file(os.path.join(folder, "SETUP.MSG"))
        if check_messages(msg, 0, "SETUP.MSG") != len(msg):
            fail("SETUP.MSG holds bytes after its block")
        hdr = read_file(os.path.join(folder, "SETUP.0"))
        end, header = check_header(hdr, 0, "SETUP.0")
        if end != len(hdr):
            fail("SETUP.0 holds bytes after its header stream")
        first = read_file(os.path.join(folder, base + ".1"))
        spans = any(l["first"] != 1 or l["last"] != 1 for l in header["locations"]) or \
            os.path.exists(os.path.join(folder, base + ".2"))
        if not spans:
            # One data file: a plain data stream, or a single disk; both have the same layout.
            check_data_stream(first, 0, header, sources, base + ".1", expect_end=len(first))
        else:
            check_disks(folder, base, header, sources)
    return header


def main(argv):
    args = list(argv[1:])
    opts = {"--base": "setup", "--manifest": None, "--engine": None, "--loader": None}
    folder = None
    while args:
        a = args.pop(0)
        if a in opts:
            if not args:
                print("verify_installer: %s needs a value" % a, file=sys.stderr)
                return 2
            opts[a] = args.pop(0)
        elif folder is None:
            folder = a
        else:
            print(__doc__, file=sys.stderr)
            return 2
    if folder is None:
        print(__doc__, file=sys.stderr)
        return 2
    sources = None
    if opts["--manifest"]:
        with open(opts["--manifest"], encoding="utf-8") as f:
            sources = [line.rstrip("\r\n") for line in f if line.rstrip("\r\n")]
    try:
        header = verify(folder, opts["--base"], sources, opts["--engine"], opts["--loader"])
        if sources is not None and len(sources) != len(header["locations"]):
            fail("the manifest names %d sources for %d locations" % (len(sources), len(header["locations"])))
    except Fault as e:
        print("verify_installer: %s: %s" % (folder, e), file=sys.stderr)
        return 1
    except OSError as e:
        print("verify_installer: %s: %s" % (folder, e), file=sys.stderr)
        return 1
    print("verify_installer: %s: OK (%d locations, %d file entries)"
          % (folder, len(header["locations"]), len(header["files"])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
