#!/usr/bin/env python3
"""Checks the built Windows executable from outside, reading its PE headers and resources back.

Usage: check_pe.py EXE MANIFEST ICO

- EXE is a PE32+ image for x86-64 with the GUI subsystem (no console window opens with it);
- its resources hold one icon group, MAINICON, with six entries 256, 128, 64, 48, 32 and 16 px at 32 bits
  per pixel, each naming an icon whose bytes are the matching image of ICO (the 256 px one PNG);
- and exactly one manifest (type 24), id 1, whose bytes are MANIFEST.

The resource tree is read by the small reader below; `wrestool -l` (icoutils) lists the same resources as a
second reader, which must agree on the icon group and the manifest.
"""

import os
import re
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
import icofile  # noqa: E402

IMAGE_FILE_MACHINE_AMD64 = 0x8664
PE32_PLUS_MAGIC = 0x20B
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
RESOURCE_DIRECTORY_INDEX = 2
RT_ICON = 3
RT_GROUP_ICON = 14
RT_MANIFEST = 24
EXPECTED_SIZES = [256, 128, 64, 48, 32, 16]
# High bits of resource directory entries: the name is a string; the entry leads to a subdirectory.
NAME_IS_STRING = 0x80000000
IS_DIRECTORY = 0x80000000


class PeError(Exception):
    pass


class PeImage:
    """The headers, sections and resource tree of a PE32+ file."""

    def __init__(self, blob):
        self.blob = blob
        if blob[:2] != b"MZ":
            raise PeError("no MZ header")
        pe = struct.unpack_from("<I", blob, 0x3C)[0]
        if blob[pe:pe + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        self.machine, sections, _, _, _, optional_size, self.characteristics = \
            struct.unpack_from("<HHIIIHH", blob, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", blob, optional)[0]
        if self.magic != PE32_PLUS_MAGIC:
            raise PeError(f"optional header magic 0x{self.magic:x} is not PE32+")
        self.subsystem = struct.unpack_from("<H", blob, optional + 68)[0]
        directories = optional + 112
        directory_count = struct.unpack_from("<I", blob, optional + 108)[0]
        if directory_count <= RESOURCE_DIRECTORY_INDEX:
            raise PeError("no resource directory entry")
        self.resource_rva, self.resource_size = struct.unpack_from(
            "<II", blob, directories + 8 * RESOURCE_DIRECTORY_INDEX)
        table = optional + optional_size
        self.sections = []
        for i in range(sections):
            name, virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<8sIIII", blob, table + 40 * i)
            self.sections.append((name.rstrip(b"\0").decode("ascii", "replace"), rva,
                                  max(virtual_size, raw_size), raw_offset, raw_size))

    def offset(self, rva):
        for _name, start, size, raw_offset, raw_size in self.sections:
            if start <= rva < start + size and rva - start < raw_size:
                return raw_offset + rva - start
        raise PeError(f"RVA 0x{rva:x} lies in no section")

    def resources(self):
        """[(type, name, language, bytes)]; a type or name is an int id or a string."""
        if not self.resource_rva:
            return []
        base = self.offset(self.resource_rva)
        found = []

        def label(value):
            if not value & NAME_IS_STRING:
                return value
            at = base + (value & ~NAME_IS_STRING)
            length = struct.unpack_from("<H", self.blob, at)[0]
            return self.blob[at + 2:at + 2 + 2 * length].decode("utf-16-le")

        def entries(directory):
            at = base + directory
            named, numbered = struct.unpack_from("<HH", self.blob, at + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.blob, at + 16 + 8 * i)
                yield label(key), target

        for rtype, names in entries(0):
            if not names & IS_DIRECTORY:
                raise PeError(f"resource type {rtype!r} is not a directory")
            for name, languages in entries(names & ~IS_DIRECTORY):
                if not languages & IS_DIRECTORY:
                    raise PeError(f"resource {rtype!r}/{name!r} is not a directory")
                for language, leaf in entries(languages & ~IS_DIRECTORY):
                    data_rva, size = struct.unpack_from("<II", self.blob, base + leaf)
                    start = self.offset(data_rva)
                    found.append((rtype, name, language, self.blob[start:start + size]))
        return found


def wrestool_listing(exe):
    """(type, name) pairs that wrestool lists, or None when wrestool is not installed."""
    try:
        out = subprocess.run(["wrestool", "-l", exe], capture_output=True, text=True, check=True).stdout
    except FileNotFoundError:
        return None
    pairs = []
    for line in out.splitlines():
        rtype = re.search(r"--type=(\d+)", line)
        name = re.search(r"--name=('?)([^' ]+)\1", line)
        if rtype and name:
            value = name.group(2)
            pairs.append((int(rtype.group(1)), int(value) if value.isdigit() else value))
    return pairs


class ExecutableTest(unittest.TestCase):
    exe = manifest = ico = None

    @classmethod
    def setUpClass(cls):
        with open(cls.exe, "rb") as f:
            cls.image = PeImage(f.read())
        cls.found = cls.image.resources()

    def test_gui_subsystem_pe32_plus_for_x86_64(self):
        self.assertEqual(self.image.machine, IMAGE_FILE_MACHINE_AMD64)
        self.assertEqual(self.image.magic, PE32_PLUS_MAGIC)
        self.assertEqual(self.image.subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI,
                         "the program must be a GUI program: no console window opens with it")

    def test_exactly_one_manifest_with_id_1_byte_equal_to_the_source(self):
        manifests = [(name, data) for rtype, name, _, data in self.found if rtype == RT_MANIFEST]
        self.assertEqual([name for name, _ in manifests], [1], "manifest resources")
        with open(self.manifest, "rb") as f:
            self.assertEqual(manifests[0][1], f.read(), "the manifest resource's bytes")

    def test_mainicon_group_holds_the_six_images_of_the_icon_file(self):
        groups = [(name, data) for rtype, name, _, data in self.found if rtype == RT_GROUP_ICON]
        self.assertEqual([name for name, _ in groups], ["MAINICON"], "icon groups")
        group = groups[0][1]
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((reserved, kind), (0, 1))
        icons = {name: data for rtype, name, _, data in self.found if rtype == RT_ICON}
        with open(self.ico, "rb") as f:
            images = {entry.width: entry for entry in icofile.read_ico(f.read())}
        sizes = []
        for i in range(count):
            width, height, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
            width, height = width or 256, height or 256
            sizes.append(width)
            with self.subTest(size=width):
                self.assertEqual((width, height, bits), (width, width, 32))
                self.assertIn(icon_id, icons, "the entry names an icon resource")
                self.assertEqual(len(icons[icon_id]), size)
                self.assertEqual(icons[icon_id], images[width].data, f"the {width} px image of the icon file")
                self.assertEqual(icons[icon_id].startswith(icofile.PNG_MAGIC), width == 256,
                                 "only the 256 px image is PNG")
        self.assertEqual(sizes, EXPECTED_SIZES)

    def test_wrestool_reads_the_same_group_and_manifest(self):
        listed = wrestool_listing(self.exe)
        if listed is None:
            self.fail("wrestool is missing; it comes with the Debian package icoutils")
        self.assertIn((RT_GROUP_ICON, "MAINICON"), listed)
        self.assertEqual([pair for pair in listed if pair[0] == RT_MANIFEST], [(RT_MANIFEST, 1)])
        self.assertEqual(sum(1 for rtype, _ in listed if rtype == RT_ICON), len(EXPECTED_SIZES))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    ExecutableTest.exe, ExecutableTest.manifest, ExecutableTest.ico = sys.argv[1:4]
    unittest.main(argv=[sys.argv[0], "-v", *sys.argv[4:]])
