#!/usr/bin/env python3
"""What the Windows tests read in Windows' own files, by their published formats.

  windows_files.py resources EXE   the kinds of resources the program holds, one a line
                                   (icon, icon-group, version, manifest, or a number)
  windows_files.py shortcut LNK    the shortcut's working folder (empty line when it has none)
"""
import struct
import sys

KINDS = {3: "icon", 14: "icon-group", 16: "version", 24: "manifest"}


def resources(path):
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise SystemExit(f"{path}: not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    rva, size = struct.unpack_from("<II", data, directories + 2 * 8)
    if size == 0:
        return []
    table = optional + optional_size
    for i in range(sections):
        _, virtual_size, address, raw_size, raw = struct.unpack_from("<8sIIII", data,
                                                                    table + 40 * i)
        if address <= rva < address + max(virtual_size, raw_size):
            root = raw + rva - address
            break
    else:
        raise SystemExit(f"{path}: the resources lie in no section")
    named, numbered = struct.unpack_from("<HH", data, root + 12)
    kinds = []
    for i in range(named + numbered):
        name, _ = struct.unpack_from("<II", data, root + 16 + 8 * i)
        if name & 0x80000000 == 0:
            kinds.append(KINDS.get(name, str(name)))
    return kinds


def shortcut(path):
    data = open(path, "rb").read()
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise SystemExit(f"{path}: not a shortcut")
    flags = struct.unpack_from("<I", data, 20)[0]
    at = 0x4C
    if flags & 0x01:  # the target's item list
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if flags & 0x02:  # where the target lies
        at += struct.unpack_from("<I", data, at)[0]
    wide = flags & 0x80
    for bit in (0x04, 0x08, 0x10):  # name, relative path, working folder
        if not flags & bit:
            if bit == 0x10:
                return ""
            continue
        count = struct.unpack_from("<H", data, at)[0]
        at += 2
        length = count * (2 if wide else 1)
        text = data[at:at + length].decode("utf-16-le" if wide else "cp1252")
        at += length
        if bit == 0x10:
            return text.rstrip("\0")
    return ""


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("resources", "shortcut"):
        raise SystemExit(__doc__)
    if sys.argv[1] == "resources":
        print("\n".join(resources(sys.argv[2])))
    else:
        print(shortcut(sys.argv[2]))
