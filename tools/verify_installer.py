#!/usr/bin/env python3
"""Check an installer written by the installer-script compiler, byte by byte.

Usage:
    verify_installer.py OUTPUT [--base NAME]
                        [--source-dir DIR]... [--manifest FILE] [--sources PATH...]
                        [--program-dir DIR] [--engine FILE] [--loader FILE]
                        [--compress-level N] [--disk-size N] [--structure-only]

OUTPUT is the compiler's output folder, or the installer file (base name + ".exe")
inside it. The base name is taken from --base, else from the path given, else from
the one ".exe" file in the folder (or "setup.exe" when there are several).

The output set is recognised from what is there:
  * the ".exe" ends with the 44-byte loader table: a single-file installer, with its
    data either inside (DataOffset not 0) or on the disk files base.1, base.2 ...;
  * otherwise the ".exe" is a copy of the setup engine and the folder holds
    "SETUP.MSG" (messages block), "SETUP.0" (header stream) and base.1 (the data
    stream) or base.1, base.2 ... (disk files).

Checked: every identifier; each compressed block's header CRC-32, sizes, 4096-byte
chunks and their CRC-32, and its zlib stream (window bits 15, exact length, Adler-32
trailer); every record's Length and its strings and fixed part, the counts of the
header against the lists, the option bits, the file entries' location indexes; the
file locations against the data stream or the disk files (disks, offsets, sizes,
Adler-32, file time, file version); the messages block's count, sizes, complement,
both Adler-32 sums, length table and padded texts; the loader table, the marker at
offset 48 and that the parts of a single-file installer follow one another without
gaps; that blocks and streams share one compression level and that the file-location
block is stored when the data is split. Every stored file is inflated and compared
with its source file. Sources are found,
for each file location, in this order:
  --sources PATH...   the source files in file-location order (one per location);
  --manifest FILE     one line per source: a plain PATH line is the source of the
                      next file location in order; a "KEY<TAB>PATH" line names its
                      location by KEY, a location index (decimal) or a file entry's
                      destination name as stored (compared without regard to case);
                      relative paths are taken from the manifest's folder; blank lines
                      and lines starting with "#" are skipped;
  --source-dir DIR    the last component of the destination name of a file entry
                      that points at the location, looked up in each DIR in turn
                      (exact name first, then without regard to case);
  --program-dir DIR   the folder holding the installer stubs; file entries of type 1
                      (uninstaller) and 2 (registration program) come from its
                      "UNINST.$$$" and "REGSVR.$$$". With it, the loader stub, the
                      compressed setup engine and the engine copy are also compared
                      with "SETUPLDR.$$$" and "SETUP.$$$";
  --engine FILE, --loader FILE   the setup engine stub and the loader stub to compare
                      with, when they are not (or not only) in a program folder.
A location without a source is a fault unless --structure-only is given, which checks
everything except the comparison with the sources and their file times.

--compress-level N  checks that every block and stream was written at level N.
--disk-size N       checks that no disk file is larger than N bytes and that every
                    disk but the first and the last was filled to within 4 bytes.

Exit status: 0 and one summary line on stdout when everything is right; 1 and a
message naming the first fault on stderr otherwise; 2 for a bad command line.
"""

import argparse
import struct
import sys
import time
import zlib
from pathlib import Path

SETUP_ID = b"i1.2.10--32\x1a"
MESSAGES_ID = b"m1.2.0-----\x1a"
ZLIB_ID = b"zlb\x1a"
DISK_ID = b"idska32\x1a"
LOADER_ID = b"rDlPtS02"
LOADER_MAGIC = 0x78566587
LOADER_TABLE_SIZE = 44
MARKER_OFFSET = 48
MARKER_ID = b"BrmS"

CHUNK_SIZE = 4096
STORED = 0xFFFFFFFF
MESSAGE_COUNT = 145
MESSAGES_HEAD = 328
LOCATION_SIZE = 41
HEADER_FIXED_SIZE = 80
KNOWN_OPTIONS = (1 << 22) - 1
OPTION_PASSWORD = 1 << 16

FILETIME_UNIX_EPOCH = 116444736000000000  # 100 ns units from 1601-01-01 to 1970-01-01

class Fault(Exception):
    """The first thing found wrong in the installer."""


def fault(where, text):
    raise Fault(f"{where}: {text}")


def crc32(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def adler32(data):
    return zlib.adler32(data, 1) & 0xFFFFFFFF


class Reader:
    """Bounds-checked little-endian reads from a byte string."""

    def __init__(self, data, where, pos=0, end=None):
        self.data = data
        self.where = where
        self.pos = pos
        self.end = len(data) if end is None else end

    def remaining(self):
        return self.end - self.pos

    def take(self, n, what):
        if n < 0 or n > self.remaining():
            fault(self.where, f"{what} needs {n} bytes at offset {self.pos}, "
                              f"only {self.remaining()} left")
        piece = self.data[self.pos:self.pos + n]
        self.pos += n
        return piece

    def u8(self, what):
        return self.take(1, what)[0]

    def u16(self, what):
        return struct.unpack("<H", self.take(2, what))[0]

    def u32(self, what):
        return struct.unpack("<I", self.take(4, what))[0]

    def i32(self, what):
        return struct.unpack("<i", self.take(4, what))[0]


def check_identifier(data, offset, ident, where):
    found = data[offset:offset + len(ident)]
    if found != ident:
        fault(where, f"expected identifier {ident!r} at offset {offset}, found {found!r}")


# ---------------------------------------------------------------- zlib streams

def zlib_level_flag(stream, where):
    """Check the zlib stream header (deflate, 32 KB window, no dictionary) and
    return its FLEVEL bits, which tell the compression level class."""
    if len(stream) < 8:
        fault(where, f"zlib stream of {len(stream)} bytes is too short")
    cmf, flg = stream[0], stream[1]
    if cmf != 0x78:
        fault(where, f"zlib header byte 0x{cmf:02X}, expected 0x78 (deflate, window bits 15)")
    if (cmf * 256 + flg) % 31 != 0:
        fault(where, f"zlib header check bits wrong (0x{cmf:02X} 0x{flg:02X})")
    if flg & 0x20:
        fault(where, "zlib stream asks for a preset dictionary")
    return flg >> 6


def level_flag_for(level):
    """FLEVEL that zlib writes for a deflate stream at the given level."""
    if level < 2:
        return 0
    if level < 6:
        return 1
    return 2 if level == 6 else 3


def inflate_exact(stream, expected_size, where):
    """Inflate one whole zlib stream that must give exactly expected_size bytes and
    end exactly at the end of the given bytes."""
    inflater = zlib.decompressobj(15)
    try:
        out = inflater.decompress(stream, expected_size + 1)
    except zlib.error as err:
        fault(where, f"zlib stream does not inflate: {err}")
    if len(out) > expected_size:
        fault(where, f"zlib stream inflates to more than the {expected_size} bytes recorded")
    if not inflater.eof:
        fault(where, f"zlib stream is cut short (inflated {len(out)} of {expected_size} "
                     f"bytes, no end of stream)")
    if inflater.unused_data:
        fault(where, f"{len(inflater.unused_data)} bytes follow the end of the zlib stream")
    if len(out) != expected_size:
        fault(where, f"zlib stream inflates to {len(out)} bytes, recorded {expected_size}")
    trailer = struct.unpack(">I", stream[-4:])[0]
    if trailer != adler32(out):
        fault(where, "zlib trailer does not match the Adler-32 of the inflated bytes")
    return out


# ---------------------------------------------------------------- blocks

class Block:
    def __init__(self, content, end, stored, level_flag):
        self.content = content
        self.end = end
        self.stored = stored
        self.level_flag = level_flag


def read_compressed_block(data, offset, where):
    """One CompressedBlock at offset: header CRC, sizes, 4096-byte chunks with their
    CRC-32, and the content (inflated unless stored)."""
    head = Reader(data, where, offset)
    header_crc = head.u32("block HeaderCrc")
    pair = data[offset + 4:offset + 12]
    compressed_size = head.u32("block CompressedSize")
    uncompressed_size = head.u32("block UncompressedSize")
    if header_crc != crc32(pair):
        fault(where, f"block at offset {offset}: HeaderCrc 0x{header_crc:08X}, "
                     f"CRC-32 of its sizes is 0x{crc32(pair):08X}")
    stored = compressed_size == STORED
    body_size = uncompressed_size if stored else compressed_size
    body = bytearray()
    chunk_index = 0
    while len(body) < body_size:
        size = min(CHUNK_SIZE, body_size - len(body))
        chunk_where = f"block at offset {offset}, chunk {chunk_index}"
        chunk_crc = head.u32(f"{chunk_where} CRC")
        chunk = head.take(size, f"{chunk_where} bytes")
        if crc32(chunk) != chunk_crc:
            fault(where, f"{chunk_where} (file offset {head.pos - size}): CRC-32 "
                         f"0x{chunk_crc:08X} recorded, 0x{crc32(chunk):08X} computed")
        body += chunk
        chunk_index += 1
    if stored:
        return Block(bytes(body), head.pos, True, None)
    block_where = f"{where}: block at offset {offset}"
    level_flag = zlib_level_flag(bytes(body), block_where)
    content = inflate_exact(bytes(body), uncompressed_size, block_where)
    return Block(content, head.pos, False, level_flag)


# ---------------------------------------------------------------- header stream

def read_entry(reader, what, string_names, fixed_size):
    """One WriteEntry record: u32 Length, the strings (u32 length and bytes each),
    the fixed part. Returns (dict of strings, Reader over the fixed part)."""
    length = reader.u32(f"{what} Length")
    if length > reader.remaining():
        fault(reader.where, f"{what} Length {length} runs past the block "
                            f"({reader.remaining()} bytes left)")
    entry = Reader(reader.data, f"{reader.where}, {what}", reader.pos, reader.pos + length)
    reader.pos += length
    strings = {}
    for name in string_names:
        size = entry.u32(f"length of {name}")
        strings[name] = entry.take(size, name)
    if entry.remaining() != fixed_size:
        fault(entry.where, f"Length {length} leaves {entry.remaining()} bytes for the "
                           f"fixed part, which is {fixed_size} bytes")
    return strings, entry


def read_version_pair(reader, what):
    return (reader.u16(f"{what} Windows"), reader.u16(f"{what} NT"))


def read_install_header(reader):
    strings, fixed = read_entry(
        reader, "TInstallHeader",
        ("AppName", "AppVerName", "AppCopyright", "DefaultDirName", "DefaultGroupName",
         "UninstallIconName", "BaseFilename"),
        HEADER_FIXED_SIZE)
    header = dict(strings)
    for name in ("DirCount", "FileCount", "FileLocationCount", "IconCount", "IniCount",
                 "RegistryCount", "InstallDeleteCount", "UninstallDeleteCount", "RunCount",
                 "UninstallRunCount", "LicenseSize", "InfoBeforeSize", "InfoAfterSize"):
        header[name] = fixed.u32(name)
    header["MinVersion"] = read_version_pair(fixed, "MinVersion")
    header["OnlyBelowVersion"] = read_version_pair(fixed, "OnlyBelowVersion")
    header["BackColor"] = fixed.u32("BackColor")
    header["WizardImageBackColor"] = fixed.u32("WizardImageBackColor")
    header["PasswordCrc"] = fixed.u32("PasswordCrc")
    header["ExtraDiskSpaceRequired"] = fixed.i32("ExtraDiskSpaceRequired")
    header["Options"] = fixed.u32("Options")
    where = fixed.where
    if header["Options"] & ~KNOWN_OPTIONS:
        fault(where, f"Options 0x{header['Options']:08X} sets bits above bit 21")
    if not header["Options"] & OPTION_PASSWORD and header["PasswordCrc"] != 0:
        fault(where, f"PasswordCrc 0x{header['PasswordCrc']:08X} without the Password option")
    return header


def read_dir_item(reader, what, header):
    strings, fixed = read_entry(reader, what, ("DirName",), 9)
    return dict(strings, MinVersion=read_version_pair(fixed, "MinVersion"),
                OnlyBelowVersion=read_version_pair(fixed, "OnlyBelowVersion"),
                Options=fixed.u8("Options"))


def read_file_item(reader, what, header):
    location_count = header["FileLocationCount"]
    strings, fixed = read_entry(reader, what, ("SourceFilename", "DestName", "FontInstall"), 24)
    item = dict(strings)
    item["MinVersion"] = read_version_pair(fixed, "MinVersion")
    item["OnlyBelowVersion"] = read_version_pair(fixed, "OnlyBelowVersion")
    item["LocationIndex"] = fixed.i32("LocationIndex")
    item["Attribs"] = fixed.u32("Attribs")
    item["Reserved"] = fixed.u32("Reserved")
    item["CopyMode"] = fixed.u8("CopyMode")
    item["Options"] = fixed.u16("Options")
    item["FileType"] = fixed.u8("FileType")
    where = fixed.where
    index = item["LocationIndex"]
    if index < -1 or index >= location_count:
        fault(where, f"LocationIndex {index} outside -1 .. {location_count - 1}")
    if item["Reserved"] != 0:
        fault(where, f"Reserved is {item['Reserved']}, must be 0")
    if item["FileType"] not in (0, 1, 2):
        fault(where, f"FileType {item['FileType']} is not 0, 1 or 2")
    if index == -1 and not item["SourceFilename"]:
        fault(where, "external file (LocationIndex -1) without SourceFilename")
    if index != -1 and item["SourceFilename"]:
        fault(where, f"stored file (LocationIndex {index}) carries SourceFilename "
                     f"{item['SourceFilename']!r}, which is for external files only")
    return item


def read_icon_item(reader, what, header):
    strings, fixed = read_entry(
        reader, what,
        ("IconName", "Filename", "Parameters", "WorkingDir", "IconFilename", "Comment"), 13)
    return dict(strings, MinVersion=read_version_pair(fixed, "MinVersion"),
                OnlyBelowVersion=read_version_pair(fixed, "OnlyBelowVersion"),
                IconIndex=fixed.i32("IconIndex"), Options=fixed.u8("Options"))


def read_ini_item(reader, what, header):
    strings, fixed = read_entry(reader, what, ("Filename", "Section", "Key", "Value"), 9)
    return dict(strings, MinVersion=read_version_pair(fixed, "MinVersion"),
                OnlyBelowVersion=read_version_pair(fixed, "OnlyBelowVersion"),
                Options=fixed.u8("Options"))


def read_registry_item(reader, what, header):
    strings, fixed = read_entry(reader, what, ("Subkey", "ValueName", "ValueData"), 14)
    return dict(strings, MinVersion=read_version_pair(fixed, "MinVersion"),
                OnlyBelowVersion=read_version_pair(fixed, "OnlyBelowVersion"),
                RootKey=fixed.u32("RootKey"), ValueType=fixed.u8("ValueType"),
                Options=fixed.u8("Options"))


def read_delete_item(reader, what, header):
    strings, fixed = read_entry(reader, what, ("Name",), 9)
    return dict(strings, MinVersion=read_version_pair(fixed, "MinVersion"),
                OnlyBelowVersion=read_version_pair(fixed, "OnlyBelowVersion"),
                DeleteType=fixed.u8("DeleteType"))


def read_run_item(reader, what, header):
    strings, fixed = read_entry(reader, what, ("Filename", "Parameters", "WorkingDir"), 10)
    return dict(strings, MinVersion=read_version_pair(fixed, "MinVersion"),
                OnlyBelowVersion=read_version_pair(fixed, "OnlyBelowVersion"),
                Wait=fixed.u8("Wait"), Options=fixed.u8("Options"))


def read_file_location(data, index, where):
    reader = Reader(data, f"{where}, file location {index}", index * LOCATION_SIZE)
    loc = {
        "FirstDisk": reader.i32("FirstDisk"),
        "LastDisk": reader.i32("LastDisk"),
        "StartOffset": reader.i32("StartOffset"),
        "UncompressedSize": reader.i32("UncompressedSize"),
        "CompressedSize": reader.i32("CompressedSize"),
        "Adler32": reader.u32("Adler32"),
    }
    low, high = reader.u32("FileTime low"), reader.u32("FileTime high")
    loc["FileTime"] = high << 32 | low
    loc["FileVersionMS"] = reader.u32("FileVersionMS")
    loc["FileVersionLS"] = reader.u32("FileVersionLS")
    loc["Flags"] = reader.u8("Flags")
    w = reader.where
    if loc["FirstDisk"] < 1 or loc["LastDisk"] < loc["FirstDisk"]:
        fault(w, f"FirstDisk {loc['FirstDisk']} / LastDisk {loc['LastDisk']} out of order")
    for name in ("StartOffset", "UncompressedSize"):
        if loc[name] < 0:
            fault(w, f"{name} {loc[name]} is negative")
    if loc["CompressedSize"] < 8:
        fault(w, f"CompressedSize {loc['CompressedSize']} is too small for a zlib stream")
    if loc["Flags"] & ~3 or loc["Flags"] == 3:
        fault(w, f"Flags {loc['Flags']} (1 version valid, 2 no version, not both)")
    return loc


# Count field of the header, name and reader of each entry list, in header-block order.
ENTRY_LISTS = (
    ("DirCount", "directory entry", read_dir_item),
    ("FileCount", "file entry", read_file_item),
    ("IconCount", "icon entry", read_icon_item),
    ("IniCount", "INI entry", read_ini_item),
    ("RegistryCount", "registry entry", read_registry_item),
    ("InstallDeleteCount", "install-delete entry", read_delete_item),
    ("UninstallDeleteCount", "uninstall-delete entry", read_delete_item),
    ("RunCount", "run entry", read_run_item),
    ("UninstallRunCount", "uninstall-run entry", read_run_item),
)


class HeaderStream:
    pass


def read_header_stream(data, offset, where):
    """The header stream: identifier, the header block with every record, the
    file-location block. Checks that each part holds exactly what it should."""
    check_identifier(data, offset, SETUP_ID, where)
    result = HeaderStream()
    main = read_compressed_block(data, offset + len(SETUP_ID), where)
    reader = Reader(main.content, f"{where}, header block")
    header = read_install_header(reader)
    for name in ("LicenseSize", "InfoBeforeSize", "InfoAfterSize"):
        reader.take(header[name], f"text of {name} {header[name]}")
    wizard_size = reader.u32("wizard picture size")
    result.wizard = reader.take(wizard_size, f"wizard picture of {wizard_size} bytes")
    lists = {}
    for count_name, what, read_item in ENTRY_LISTS:
        lists[count_name] = [read_item(reader, f"{what} {i}", header)
                             for i in range(header[count_name])]
    if reader.remaining():
        fault(reader.where, f"{reader.remaining()} bytes follow the last record")

    locations_block = read_compressed_block(data, main.end, f"{where}, file-location block")
    expected = header["FileLocationCount"] * LOCATION_SIZE
    if len(locations_block.content) != expected:
        fault(where, f"file-location block holds {len(locations_block.content)} bytes, "
                     f"FileLocationCount {header['FileLocationCount']} needs {expected}")
    result.locations = [read_file_location(locations_block.content, i, where)
                        for i in range(header["FileLocationCount"])]
    result.header = header
    result.lists = lists
    result.main_block = main
    result.locations_block = locations_block
    result.end = locations_block.end
    result.length = result.end - offset

    referenced = {item["LocationIndex"] for item in lists["FileCount"]}
    for i in range(header["FileLocationCount"]):
        if i not in referenced:
            fault(where, f"file location {i} is not used by any file entry")
    return result


# ---------------------------------------------------------------- messages block

def pad4(n):
    return (n + 3) & ~3


def read_messages_block(data, offset, where):
    """The messages block: identifier, count, sizes, Adler-32 checksums, the
    length table and the zero-terminated, padded texts."""
    block = read_compressed_block(data, offset, where)
    content = block.content
    check_identifier(content, 0, MESSAGES_ID, f"{where} content")
    reader = Reader(content, f"{where} content", len(MESSAGES_ID))
    count = reader.u32("MessageCount")
    total = reader.u32("TotalSize")
    total_not = reader.u32("TotalSizeNot")
    table_pad = reader.u32("TablePad")
    lengths_adler = reader.u32("LengthsAdler")
    texts_adler = reader.u32("TextsAdler")
    w = reader.where
    if count != MESSAGE_COUNT:
        fault(w, f"MessageCount {count}, expected {MESSAGE_COUNT}")
    if table_pad != 2:
        fault(w, f"TablePad {table_pad}, expected 2")
    table = reader.take(2 * MESSAGE_COUNT, "length table")
    if adler32(table) != lengths_adler:
        fault(w, f"LengthsAdler 0x{lengths_adler:08X}, length table gives "
                 f"0x{adler32(table):08X}")
    if reader.take(2, "TablePad bytes") != b"\0\0":
        fault(w, "the two pad bytes after the length table are not zero")
    lengths = struct.unpack(f"<{MESSAGE_COUNT}H", table)
    if total != MESSAGES_HEAD + sum(lengths):
        fault(w, f"TotalSize {total}, expected {MESSAGES_HEAD} + {sum(lengths)}")
    if total_not != total ^ 0xFFFFFFFF:
        fault(w, f"TotalSizeNot 0x{total_not:08X} is not the complement of TotalSize {total}")
    if len(content) != total:
        fault(w, f"block content is {len(content)} bytes, TotalSize says {total}")
    texts = bytearray()
    for message_id, padded in enumerate(lengths):
        slot = reader.take(padded, f"message {message_id} ({padded} bytes)")
        end = slot.find(b"\0")
        if end < 0:
            fault(w, f"message {message_id} has no terminating zero within its "
                     f"{padded} bytes")
        if pad4(end + 1) != padded:
            fault(w, f"message {message_id}: text of {end} bytes needs padded length "
                     f"{pad4(end + 1)}, table says {padded}")
        if slot[end:].count(0) != len(slot) - end:
            fault(w, f"message {message_id}: padding after the text is not zero")
        texts += slot[:end + 1]
    if adler32(bytes(texts)) != texts_adler:
        fault(w, f"TextsAdler 0x{texts_adler:08X}, texts give 0x{adler32(bytes(texts)):08X}")
    return block


# ---------------------------------------------------------------- loader parts

def read_loader_table(exe, where):
    if len(exe) < MARKER_OFFSET + 12 + LOADER_TABLE_SIZE:
        fault(where, f"file of {len(exe)} bytes is too short for a single-file installer")
    table_offset = len(exe) - LOADER_TABLE_SIZE
    reader = Reader(exe, f"{where}, loader table at {table_offset}", table_offset)
    table = {"offset": table_offset}
    check_identifier(exe, table_offset, LOADER_ID, reader.where)
    reader.pos += len(LOADER_ID)
    magic = reader.u32("magic")
    if magic != LOADER_MAGIC:
        fault(reader.where, f"magic 0x{magic:08X}, expected 0x{LOADER_MAGIC:08X}")
    for name in ("TotalSize", "EngineOffset", "EngineCompressedSize", "EngineSize",
                 "EngineAdler", "MessagesOffset", "HeaderOffset", "DataOffset"):
        table[name] = reader.u32(name)
    if table["TotalSize"] != len(exe):
        fault(reader.where, f"TotalSize {table['TotalSize']}, file is {len(exe)} bytes")
    return table


def check_loader_marker(exe, table_offset, where):
    """The 12 bytes at offset 48: "BrmS", the table offset and its complement."""
    reader = Reader(exe, f"{where}, marker at offset {MARKER_OFFSET}", MARKER_OFFSET)
    check_identifier(exe, MARKER_OFFSET, MARKER_ID, reader.where)
    reader.pos += len(MARKER_ID)
    offset = reader.u32("TableOffset")
    complement = reader.u32("TableOffset complement")
    if offset != table_offset:
        fault(reader.where, f"TableOffset {offset}, the table is at {table_offset}")
    if complement != offset ^ 0xFFFFFFFF:
        fault(reader.where, f"complement 0x{complement:08X} does not match "
                            f"TableOffset 0x{offset:08X}")


def check_engine(exe, table, where, engine_stub):
    """The compressed setup engine: one zlib stream of the engine stub."""
    start, size = table["EngineOffset"], table["EngineCompressedSize"]
    if start + size > table["offset"]:
        fault(where, f"engine stream {start} + {size} runs into the loader table")
    stream = exe[start:start + size]
    level_flag = zlib_level_flag(stream, f"{where}, setup engine")
    engine = inflate_exact(stream, table["EngineSize"], f"{where}, setup engine")
    if adler32(engine) != table["EngineAdler"]:
        fault(where, f"EngineAdler 0x{table['EngineAdler']:08X}, engine gives "
                     f"0x{adler32(engine):08X}")
    if engine_stub is not None and engine != engine_stub:
        fault(where, "the setup engine inside differs from the setup engine stub")
    return level_flag


def check_loader_stub(exe, stub_end, where, stub):
    if stub_end < MARKER_OFFSET + 12:
        fault(where, f"loader stub ends at {stub_end}, before the marker at offset 48 ends")
    if stub is None:
        return
    if len(stub) != stub_end:
        fault(where, f"loader stub takes {stub_end} bytes, the loader stub file has {len(stub)}")
    if exe[:MARKER_OFFSET] != stub[:MARKER_OFFSET] or \
            exe[MARKER_OFFSET + 12:stub_end] != stub[MARKER_OFFSET + 12:]:
        fault(where, "loader stub differs from the loader stub file outside bytes 48 to 59")


def read_stub(args, option, name):
    """The stub named by its own option, else the program folder's, else None."""
    path = getattr(args, option)
    if path is None and args.program_dir is not None:
        path = find_file(args.program_dir, name)
        if path is None:
            fault(str(args.program_dir), f"no {name} in the program folder")
    if path is None:
        return None
    if not Path(path).is_file():
        fault(str(path), "stub file not found")
    return Path(path).read_bytes()


# ---------------------------------------------------------------- data stream and disks

class Disk:
    def __init__(self, number, data, where):
        self.number = number
        self.data = data
        self.where = where


def check_disk_head(disk):
    """"idska32", 0x1A and the disk's (or data stream's) total size."""
    check_identifier(disk.data, 0, DISK_ID, disk.where)
    size = Reader(disk.data, disk.where, len(DISK_ID)).u32("size field")
    if size != len(disk.data):
        fault(disk.where, f"size field {size}, the data is {len(disk.data)} bytes")


def walk_locations(disks, locations):
    """Follow the compressed files through the data stream or across the disk
    files, checking each location's disks and offset; returns each file's zlib
    stream (without its identifier)."""
    streams = []
    disk_index, pos = 0, len(DISK_ID) + 4
    for i, loc in enumerate(locations):
        where = f"file location {i}"
        if pos == len(disks[disk_index].data) and disk_index + 1 < len(disks):
            disk_index, pos = disk_index + 1, len(DISK_ID) + 4
        disk = disks[disk_index]
        if loc["FirstDisk"] != disk.number or loc["StartOffset"] != pos:
            fault(where, f"FirstDisk {loc['FirstDisk']} StartOffset {loc['StartOffset']}, "
                         f"the file follows its predecessor on disk {disk.number} "
                         f"at offset {pos}")
        wanted = len(ZLIB_ID) + loc["CompressedSize"]
        pieces = []
        while wanted:
            disk = disks[disk_index]
            piece = disk.data[pos:pos + wanted]
            if not piece:
                if disk_index + 1 >= len(disks):
                    fault(where, f"{wanted} bytes of the file are missing after the end of "
                                 f"{disk.where}")
                disk_index, pos = disk_index + 1, len(DISK_ID) + 4
                continue
            pieces.append(piece)
            pos += len(piece)
            wanted -= len(piece)
        if loc["LastDisk"] != disks[disk_index].number:
            fault(where, f"LastDisk {loc['LastDisk']}, the file ends on disk "
                         f"{disks[disk_index].number}")
        data = b"".join(pieces)
        if data[:4] != ZLIB_ID:
            fault(where, f"expected identifier {ZLIB_ID!r} at offset {loc['StartOffset']} "
                         f"of disk {loc['FirstDisk']}, found {data[:4]!r}")
        streams.append(data[4:])
    last = disks[disk_index]
    if pos != len(last.data):
        fault(last.where, f"{len(last.data) - pos} bytes follow the last compressed file")
    if disk_index + 1 != len(disks):
        fault(disks[disk_index + 1].where, "disk file holds none of the compressed files")
    return streams


def check_disk_sizes(disks, disk_size):
    for index, disk in enumerate(disks):
        if len(disk.data) > disk_size:
            fault(disk.where, f"{len(disk.data)} bytes, more than DiskSize {disk_size}")
        if 0 < index < len(disks) - 1 and len(disk.data) < disk_size - 4:
            fault(disk.where, f"{len(disk.data)} bytes, yet the data continues on the next "
                              f"disk although more than 4 of {disk_size} bytes were free")


def check_stored_file(i, loc, stream, source, expected_flag, structure_only):
    """One compressed source file: its zlib stream, size, Adler-32, bytes, time and
    version."""
    where = f"file location {i}"
    level_flag = zlib_level_flag(stream, where)
    if expected_flag is not None and level_flag != expected_flag:
        fault(where, f"zlib stream written with level flag {level_flag}, the build's "
                     f"level gives {expected_flag}")
    content = inflate_exact(stream, loc["UncompressedSize"], where)
    if adler32(content) != loc["Adler32"]:
        fault(where, f"Adler32 0x{loc['Adler32']:08X}, the file's bytes give "
                     f"0x{adler32(content):08X}")
    if structure_only:
        return level_flag
    data = source.read_bytes()
    if len(data) != len(content):
        fault(where, f"stored {len(content)} bytes, source {source} has {len(data)}")
    if data != content:
        first = next(k for k in range(len(data)) if data[k] != content[k])
        fault(where, f"stored bytes differ from {source} from offset {first} on")
    check_file_time(where, loc["FileTime"], source)
    check_file_version(where, loc, data)
    return level_flag


VERSION_KEY = "VS_VERSION_INFO\0".encode("utf-16-le")
FIXED_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def fixed_file_version(data):
    """(FileVersionMS, FileVersionLS) of the version resource in a program file's
    bytes, or None: the fixed-file-info block follows the "VS_VERSION_INFO" key,
    aligned to 4 bytes, and starts with its signature."""
    at = data.find(VERSION_KEY)
    while at >= 0:
        start = at - 6  # wLength, wValueLength, wType come before the key
        fixed = start + pad4(6 + len(VERSION_KEY)) if start >= 0 else -1
        if fixed >= 0 and data[fixed:fixed + 4] == FIXED_INFO_SIGNATURE and \
                len(data) >= fixed + 16:
            return struct.unpack("<II", data[fixed + 8:fixed + 16])
        at = data.find(VERSION_KEY, at + 1)
    return None


def check_file_version(where, loc, data):
    """Flags 1: the version fields are the source's file version; flags 2: the
    source is a program file without a version resource."""
    version = fixed_file_version(data)
    if loc["Flags"] == 1:
        if version is None:
            fault(where, "Flags say the version fields are valid, the source has no "
                         "version resource")
        if version != (loc["FileVersionMS"], loc["FileVersionLS"]):
            fault(where, f"FileVersion 0x{loc['FileVersionMS']:08X} 0x{loc['FileVersionLS']:08X}, "
                         f"the source's is 0x{version[0]:08X} 0x{version[1]:08X}")
    elif loc["Flags"] == 2 and version is not None and data[:2] == b"MZ":
        fault(where, f"Flags say there is no version information, the source has "
                     f"version 0x{version[0]:08X} 0x{version[1]:08X}")


def check_file_time(where, file_time, source):
    """FileTime is the source's last-write time as a Windows file time, shifted to
    local time (by the offset of today or of the file's own date)."""
    mtime_ns = source.stat().st_mtime_ns
    utc = mtime_ns // 100 + FILETIME_UNIX_EPOCH
    offsets = {time.localtime().tm_gmtoff, time.localtime(mtime_ns // 10**9).tm_gmtoff}
    for offset in offsets:
        if abs(file_time - (utc + offset * 10**7)) <= 1:
            return
    fault(where, f"FileTime {file_time} is not the last-write time of {source} in local "
                 f"time ({', '.join(str(utc + o * 10**7) for o in sorted(offsets))})")


# ---------------------------------------------------------------- finding files

def find_file(folder, name):
    """A file in folder by name: exact first, then without regard to case."""
    folder = Path(folder)
    exact = folder / name
    if exact.is_file():
        return exact
    if not folder.is_dir():
        return None
    lower = name.lower()
    for entry in sorted(folder.iterdir()):
        if entry.name.lower() == lower and entry.is_file():
            return entry
    return None


def numbered_files(folder, base):
    """Every regular file named base + "." + decimal digits, by number. Links and
    folders of such names are not the compiler's and are left out."""
    found = {}
    prefix = base.lower() + "."
    for entry in Path(folder).iterdir():
        name = entry.name.lower()
        if name.startswith(prefix) and name[len(prefix):].isdigit() and \
                entry.is_file() and not entry.is_symlink():
            found.setdefault(int(name[len(prefix):]), []).append(entry)
    return found


def collect_disks(folder, base, must_exist):
    numbered = numbered_files(folder, base)
    disks = []
    number = 1
    while number in numbered:
        paths = numbered[number]
        if len(paths) > 1 or paths[0].name[len(base) + 1:] != str(number):
            fault(str(folder), f"disk file {number} is named "
                               f"{', '.join(p.name for p in paths)}")
        disks.append(Disk(number, paths[0].read_bytes(), paths[0].name))
        number += 1
    extra = sorted(n for n in numbered if n > len(disks))
    if extra:
        fault(str(folder), f"stray disk file {numbered[extra[0]][0].name} after "
                           f"{len(disks)} consecutive disk files")
    if must_exist and not disks:
        fault(str(folder), f"no data file {base}.1")
    return disks


# ---------------------------------------------------------------- sources

def read_manifest(path):
    """(key, path) pairs; key None for a plain line, which takes the next location."""
    entries = []
    for line in Path(path).read_text().splitlines():
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        key, value = line.split("\t", 1) if "\t" in line else (None, line)
        source = Path(value.strip())
        if not source.is_absolute():
            source = Path(path).parent / source
        entries.append((key.strip() if key is not None else None, source))
    return entries


def last_component(name):
    return name.replace("\\", "/").rstrip("/").rsplit("/", 1)[-1]


def resolve_sources(args, stream):
    """The source path of every file location, or None where none was given."""
    count = len(stream.locations)
    sources = [None] * count
    if args.sources:
        if len(args.sources) != count:
            fault("sources", f"{len(args.sources)} given, the installer has {count} "
                             f"file locations")
        sources = [Path(p) for p in args.sources]
    items_of = [[] for _ in range(count)]
    for item in stream.lists["FileCount"]:
        if item["LocationIndex"] >= 0:
            items_of[item["LocationIndex"]].append(item)
    if args.manifest:
        in_order = 0
        for key, path in read_manifest(args.manifest):
            if key is None:
                hits = [in_order]
                in_order += 1
            elif key.isdigit():
                hits = [int(key)]
            else:
                hits = [i for i in range(count)
                        if any(it["DestName"].decode("latin-1").lower() == key.lower()
                               for it in items_of[i])]
            if not hits or hits[0] >= count:
                fault(args.manifest, f"{path} ({key or 'in order'}) names no file location "
                                     f"of the installer, which has {count}")
            for i in hits:
                if sources[i] is None:
                    sources[i] = path
    for i in range(count):
        if sources[i] is not None:
            continue
        for item in items_of[i]:
            if args.program_dir and item["FileType"] in (1, 2):
                stub = "UNINST.$$$" if item["FileType"] == 1 else "REGSVR.$$$"
                sources[i] = find_file(args.program_dir, stub)
            else:
                name = last_component(item["DestName"].decode("latin-1"))
                for folder in args.source_dir or []:
                    sources[i] = find_file(folder, name) if name else None
                    if sources[i] is not None:
                        break
            if sources[i] is not None:
                break
    for i, source in enumerate(sources):
        if source is None and not args.structure_only:
            names = ", ".join(repr(it["DestName"].decode("latin-1")) for it in items_of[i])
            fault(f"file location {i}", f"no source file found (file entries: {names})")
        if source is not None and not source.is_file():
            fault(f"file location {i}", f"source {source} is not a readable file")
    return sources


# ---------------------------------------------------------------- whole output sets

def locate_output(args):
    given = Path(args.output)
    if given.is_file():
        folder = given.parent
        if not given.name.lower().endswith(".exe"):
            raise SystemExit(f"verify_installer: {given} is not an installer (.exe) file")
        base = args.base or given.name[:-4]
    elif given.is_dir():
        folder = given
        base = args.base
        if base is None:
            exes = [p for p in sorted(folder.iterdir())
                    if p.is_file() and p.name.lower().endswith(".exe")]
            if len(exes) == 1:
                base = exes[0].name[:-4]
            elif any(p.name.lower() == "setup.exe" for p in exes):
                base = next(p.name[:-4] for p in exes if p.name.lower() == "setup.exe")
            else:
                raise SystemExit(f"verify_installer: {folder} holds {len(exes)} .exe files; "
                                 f"name the installer with --base")
    else:
        raise SystemExit(f"verify_installer: {given} does not exist")
    exe = folder / (base + ".exe")
    if not exe.is_file():
        fault(str(folder), f"no installer file {base}.exe")
    return folder, base, exe


def verify_single_file(exe_path, exe, folder, base, args):
    """A single-file installer: stub, [data stream], engine, messages, header, table."""
    where = exe_path.name
    table = read_loader_table(exe, where)
    check_loader_marker(exe, table["offset"], where)
    split = table["DataOffset"] == 0
    if split:
        stub_end = table["EngineOffset"]
        disks = collect_disks(folder, base, must_exist=True)
        data_end = stub_end
    else:
        stub_end = table["DataOffset"]
        if stub_end >= table["offset"]:
            fault(where, f"DataOffset {stub_end} lies past the loader table")
        stale = numbered_files(folder, base)
        if stale:
            name = stale[min(stale)][0].name
            fault(str(folder), f"{name} lies beside an installer that holds its own data")
        size = Reader(exe, where, stub_end + len(DISK_ID)).u32("data stream size")
        if stub_end + size > table["offset"]:
            fault(where, f"data stream {stub_end} + {size} runs into the loader table")
        disks = [Disk(1, exe[stub_end:stub_end + size], f"{where}, data stream at {stub_end}")]
        data_end = stub_end + size
    check_loader_stub(exe, stub_end, where, read_stub(args, "loader", "SETUPLDR.$$$"))
    if table["EngineOffset"] != data_end:
        fault(where, f"EngineOffset {table['EngineOffset']}, the setup engine should "
                     f"follow at {data_end}")
    engine_flag = check_engine(exe, table, where, read_stub(args, "engine", "SETUP.$$$"))
    engine_end = table["EngineOffset"] + table["EngineCompressedSize"]
    if table["MessagesOffset"] != engine_end:
        fault(where, f"MessagesOffset {table['MessagesOffset']}, the messages block "
                     f"should follow the engine at {engine_end}")
    messages = read_messages_block(exe[:table["offset"]], table["MessagesOffset"],
                                   f"{where}, messages block")
    if table["HeaderOffset"] != messages.end:
        fault(where, f"HeaderOffset {table['HeaderOffset']}, the header stream should "
                     f"follow the messages block at {messages.end}")
    stream = read_header_stream(exe[:table["offset"]], table["HeaderOffset"],
                                f"{where}, header stream")
    if stream.end != table["offset"]:
        fault(where, f"{table['offset'] - stream.end} bytes lie between the header "
                     f"stream's end and the loader table")
    return stream, messages, disks, split, engine_flag


def verify_engine_copy(exe_path, exe, folder, base, args):
    """An installer without loader: engine copy, SETUP.MSG, SETUP.0, data or disks."""
    if exe[MARKER_OFFSET:MARKER_OFFSET + 4] == MARKER_ID:
        fault(exe_path.name, "carries the loader marker but no loader table at its end")
    engine_stub = read_stub(args, "engine", "SETUP.$$$")
    if engine_stub is not None and exe != engine_stub:
        fault(exe_path.name, "is not a copy of the setup engine stub")
    paths = {}
    for name in ("SETUP.MSG", "SETUP.0"):
        paths[name] = find_file(folder, name)
        if paths[name] is None:
            fault(str(folder), f"{exe_path.name} has no loader table and there is no {name}")
    msg = paths["SETUP.MSG"].read_bytes()
    messages = read_messages_block(msg, 0, paths["SETUP.MSG"].name)
    if messages.end != len(msg):
        fault(paths["SETUP.MSG"].name, f"{len(msg) - messages.end} bytes follow the block")
    header = paths["SETUP.0"].read_bytes()
    stream = read_header_stream(header, 0, paths["SETUP.0"].name)
    if stream.end != len(header):
        fault(paths["SETUP.0"].name, f"{len(header) - stream.end} bytes follow the "
                                     f"header stream")
    disks = collect_disks(folder, base, must_exist=True)
    split = len(disks) > 1 or (stream.locations_block.stored and not stream.main_block.stored)
    return stream, messages, disks, split, None


def check_levels(stream, messages, engine_flag, split, expected_level):
    """Every block and stream at the build's level; the file-location block stored
    when the data is split into disk files."""
    main = stream.main_block
    if messages.stored != main.stored or messages.level_flag != main.level_flag:
        fault("messages block", "not written at the header block's compression level")
    if split and not stream.locations_block.stored:
        fault("file-location block", "compressed although the data is split into disk files")
    if not split and (stream.locations_block.stored != main.stored or
                      stream.locations_block.level_flag != main.level_flag):
        fault("file-location block", "not written at the header block's compression level")
    if expected_level is not None and main.stored != (expected_level == 0):
        fault("header block", f"{'stored' if main.stored else 'compressed'}, the build's "
                              f"level is {expected_level}")
    if expected_level is not None:
        flag = level_flag_for(expected_level)
    elif main.stored:
        flag = 0
    else:
        flag = main.level_flag
    if main.level_flag is not None and main.level_flag != flag:
        fault("header block", f"level flag {main.level_flag}, the build's level gives {flag}")
    if engine_flag is not None and engine_flag != flag:
        fault("setup engine", f"level flag {engine_flag}, the build's level gives {flag}")
    return flag


def verify(args):
    folder, base, exe_path = locate_output(args)
    if find_file(folder, "SETUP.TMP") is not None:
        fault(str(folder), "the work file SETUP.TMP was left in the output folder")
    exe = exe_path.read_bytes()
    single = exe[-LOADER_TABLE_SIZE:][:len(LOADER_ID)] == LOADER_ID
    if single:
        stream, messages, disks, split, engine_flag = \
            verify_single_file(exe_path, exe, folder, base, args)
    else:
        stream, messages, disks, split, engine_flag = \
            verify_engine_copy(exe_path, exe, folder, base, args)
    for disk in disks:
        check_disk_head(disk)
    if split and args.disk_size is not None:
        check_disk_sizes(disks, args.disk_size)
    flag = check_levels(stream, messages, engine_flag, split, args.compress_level)

    sources = resolve_sources(args, stream)
    streams = walk_locations(disks, stream.locations)
    total = 0
    for i, (loc, data) in enumerate(zip(stream.locations, streams)):
        check_stored_file(i, loc, data, sources[i], flag, sources[i] is None)
        total += loc["UncompressedSize"]

    kind = "single file" if single else "engine copy + SETUP.MSG + SETUP.0"
    data_place = "data inside" if single and not split else f"data on {len(disks)} disk file(s)"
    compared = "not compared" if args.structure_only else "compared"
    blocks = "stored" if stream.main_block.stored else "compressed"
    return (f"OK {exe_path.name}: {kind}, {data_place}, "
            f"{len(stream.lists['FileCount'])} file entries, {len(stream.locations)} stored "
            f"files ({total} bytes, {compared}), {MESSAGE_COUNT} messages, header stream "
            f"{stream.length} bytes, {blocks} blocks")


def parse_args(argv):
    parser = argparse.ArgumentParser(
        description="Check an installer written by the installer-script compiler.",
        epilog="See the module docstring for how sources are matched.")
    parser.add_argument("output", help="output folder, or the installer .exe inside it")
    parser.add_argument("--base", help="OutputBaseFilename (default: from the .exe)")
    parser.add_argument("--source-dir", action="append", type=Path, default=[],
                        help="folder to look up source files by destination name")
    parser.add_argument("--manifest", help="file of KEY<TAB>PATH lines")
    parser.add_argument("--sources", nargs="+", help="source files in file-location order")
    parser.add_argument("--program-dir", type=Path,
                        help="folder holding SETUPLDR.$$$, SETUP.$$$, UNINST.$$$, REGSVR.$$$")
    parser.add_argument("--engine", type=Path, help="the setup engine stub (SETUP.$$$)")
    parser.add_argument("--loader", type=Path, help="the loader stub (SETUPLDR.$$$)")
    parser.add_argument("--compress-level", type=int, choices=range(10), metavar="N")
    parser.add_argument("--disk-size", type=int, metavar="N")
    parser.add_argument("--structure-only", action="store_true",
                        help="do not compare with source files")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    try:
        summary = verify(args)
    except Fault as err:
        print(f"verify_installer: FAULT: {err}", file=sys.stderr)
        return 1
    except OSError as err:
        print(f"verify_installer: FAULT: {err}", file=sys.stderr)
        return 1
    print(summary)
    return 0


if __name__ == "__main__":
    sys.exit(main())
