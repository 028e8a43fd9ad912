#!/usr/bin/env python3
"""Copies files out of a resource that a static Qt for WebAssembly carries compiled in: the object file that
rcc made of it (a WebAssembly object file, inside one of Qt's archives) holds the resource's tree, names and
data as three arrays. The web build uses it to link only those of Qt's resource files that the program
shows (cmake/VzWasmResources.cmake). A file that is up to date is not written again.

    scripts/qt-resources.py ARCHIVE MEMBER OUTPUT_FOLDER PATH...

MEMBER is the object file in the archive (such as qrc_qstyle.cpp.o in libQt6Widgets.a); each PATH is a file
of the resource without its leading ":/" and is written to OUTPUT_FOLDER/PATH. Fails if any is missing. The
archive is read with $AR (default llvm-ar), such as Emscripten's emar."""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

# WebAssembly object files (the tool conventions of LLVM): sections, and the linking section's parts.
DATA_SECTION = 11
CUSTOM_SECTION = 0
LINKING_SYMBOL_TABLE = 8
SYMBOL_KIND_DATA = 1
SYMBOL_UNDEFINED = 0x10
# rcc's format: one tree entry, its flags, and the names of the three arrays.
TREE_ENTRY = 22
FLAG_COMPRESSED = 0x01
FLAG_DIRECTORY = 0x02
FLAG_COMPRESSED_ZSTD = 0x04
ARRAYS = ("qt_resource_struct", "qt_resource_name", "qt_resource_data")


def uleb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def name_at(data, at):
    length, at = uleb(data, at)
    return data[at:at + length].decode(), at + length


def data_symbols(obj):
    """{symbol name: bytes} of the object's defined data symbols."""
    if obj[:4] != b"\0asm":
        raise SystemExit("qt-resources: not a WebAssembly object file")
    at = 8
    segments, symbols = [], []
    while at < len(obj):
        section = obj[at]
        size, at = uleb(obj, at + 1)
        end = at + size
        if section == DATA_SECTION:
            count, cursor = uleb(obj, at)
            for _ in range(count):
                flags, cursor = uleb(obj, cursor)
                if flags == 0:  # active: an offset expression (i32.const N, end) before the bytes
                    cursor += 1
                    while obj[cursor] & 0x80:
                        cursor += 1
                    cursor += 2
                length, cursor = uleb(obj, cursor)
                segments.append(obj[cursor:cursor + length])
                cursor += length
        elif section == CUSTOM_SECTION:
            name, cursor = name_at(obj, at)
            if name == "linking":
                _version, cursor = uleb(obj, cursor)
                while cursor < end:
                    kind = obj[cursor]
                    length, cursor = uleb(obj, cursor + 1)
                    if kind == LINKING_SYMBOL_TABLE:
                        symbols = symbol_table(obj, cursor)
                    cursor += length
        at = end
    return {name: segments[segment][offset:offset + size] for name, segment, offset, size in symbols}


def symbol_table(obj, at):
    """(name, segment, offset, size) of each defined data symbol."""
    count, at = uleb(obj, at)
    found = []
    for _ in range(count):
        kind = obj[at]
        flags, at = uleb(obj, at + 1)
        if kind == SYMBOL_KIND_DATA:
            name, at = name_at(obj, at)
            if not flags & SYMBOL_UNDEFINED:
                segment, at = uleb(obj, at)
                offset, at = uleb(obj, at)
                size, at = uleb(obj, at)
                found.append((name, segment, offset, size))
        elif kind in (0, 2, 4, 5):  # function, global, event, table: an index, then a name if defined or named
            _index, at = uleb(obj, at)
            if not flags & SYMBOL_UNDEFINED or flags & 0x40:
                _name, at = name_at(obj, at)
        else:  # a section: its index
            _index, at = uleb(obj, at)
    return found


def resource_files(tree, names, data):
    """{path: bytes} of every file of an rcc resource."""
    def name(offset):
        length = struct.unpack_from(">H", names, offset)[0]
        return names[offset + 6:offset + 6 + 2 * length].decode("utf-16-be")

    files = {}

    def walk(index, folder):
        name_offset, flags = struct.unpack_from(">IH", tree, index * TREE_ENTRY)
        path = f"{folder}/{name(name_offset)}" if index else ""
        if flags & FLAG_DIRECTORY:
            count, first = struct.unpack_from(">II", tree, index * TREE_ENTRY + 6)
            for child in range(first, first + count):
                walk(child, path)
            return
        offset = struct.unpack_from(">I", tree, index * TREE_ENTRY + 10)[0]
        length = struct.unpack_from(">I", data, offset)[0]
        content = data[offset + 4:offset + 4 + length]
        if flags & FLAG_COMPRESSED_ZSTD:
            raise SystemExit(f"qt-resources: {path} is compressed with zstd, which this script does not read")
        if flags & FLAG_COMPRESSED:
            content = zlib.decompress(content[4:])  # after qCompress's length
        files[path.lstrip("/")] = content

    walk(0, "")
    return files


def member_of(archive, member):
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([os.environ.get("AR") or "llvm-ar", "x", os.path.abspath(archive), member], cwd=scratch,
                       check=True)
        with open(os.path.join(scratch, member), "rb") as extracted:
            return extracted.read()


def main(argv):
    if len(argv) < 4:
        raise SystemExit(__doc__)
    archive, member, output, *paths = argv
    symbols = data_symbols(member_of(archive, member))
    arrays = []
    for array in ARRAYS:
        found = [data for name, data in symbols.items() if array in name]
        if len(found) != 1:
            raise SystemExit(f"qt-resources: {member} has {len(found)} arrays named like {array}")
        arrays.append(found[0])
    files = resource_files(*arrays)
    missing = [path for path in paths if path not in files]
    if missing:
        raise SystemExit(f"qt-resources: {member} holds no {', '.join(missing)}")
    for path in paths:
        target = os.path.join(output, path)
        # A file that holds this already is left as it is, so that nothing is built again for it.
        if os.path.isfile(target):
            with open(target, "rb") as present:
                if present.read() == files[path]:
                    continue
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target + ".part", "wb") as out:
            out.write(files[path])
        os.replace(target + ".part", target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
