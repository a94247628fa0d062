#!/usr/bin/env python3
"""Tells whether every crash that a Windows test's output reports happened in a process of Wine's own.

The first program of a Wine session starts the session's services (winedevice.exe with ntoskrnl.exe and
the drivers, explorer.exe, rpcss.exe ...), and they print into that program's output. A crash report
whose address lies in the image of one of Wine's own programs or drivers (an .exe or a .sys, which no
test process loads) away from where a test's own program lies is a crash of such a service, not of the
test. Any other crash report, one without
an address included, is the test's.

Usage: wine-crash-origin.py LOG [WINE_FOLDER ...]
Prints one line per crash report and exits 0 when there is at least one and all are Wine's services',
else 1. The folders of Wine's Windows programs default to those of the installed Wine.
"""
import glob
import os
import re
import struct
import sys

CRASH = re.compile(r"unhandled exception|unhandled page fault|page fault on|wine: .*(crash|exception)", re.I)
# "... at address 000000031CAA2391 (thread 007c) ...", or the debugger's "... in 64-bit code (0x...)."
ADDRESS = re.compile(r"\bat address (?:0x)?([0-9a-f]+)|-bit code \(0x([0-9a-f]+)\)", re.I)
DEFAULT_FOLDERS = ["/usr/lib/*/wine/*-windows", "/usr/lib/wine/*-windows"]


def image_range(path):
    """The addresses a PE image takes at its preferred base, or None for a file that is not one."""
    with open(path, "rb") as f:
        head = f.read(4096)
    if head[:2] != b"MZ" or len(head) < 0x40:
        return None
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    if pe + 24 + 60 > len(head) or head[pe:pe + 4] != b"PE\0\0":
        return None
    optional = pe + 24
    magic = struct.unpack_from("<H", head, optional)[0]
    if magic == 0x10B:  # PE32
        base = struct.unpack_from("<I", head, optional + 28)[0]
    elif magic == 0x20B:  # PE32+
        base = struct.unpack_from("<Q", head, optional + 24)[0]
    else:
        return None
    size = struct.unpack_from("<I", head, optional + 56)[0]
    return base, base + size


# Where a program's own image lies: the linkers' default bases of a 64-bit and a 32-bit program, with room
# for a large one. Most of Wine's programs are linked there too, like the tests, so a crash there is not
# told apart and counts as the test's; Wine's kernel (ntoskrnl.exe) and its drivers lie elsewhere.
PROGRAM_BASES = [(0x140000000, 0x150000000), (0x400000, 0x10000000)]


def wine_programs(folders):
    programs = []
    for pattern in folders:
        for folder in glob.glob(pattern):
            for path in glob.glob(os.path.join(folder, "*.exe")) + glob.glob(os.path.join(folder, "*.sys")):
                taken = image_range(path)
                if taken and not any(taken[0] < end and start < taken[1] for start, end in PROGRAM_BASES):
                    programs.append((taken[0], taken[1], os.path.basename(path)))
    return programs


def main(argv):
    if len(argv) < 2:
        print("usage: wine-crash-origin.py LOG [WINE_FOLDER ...]", file=sys.stderr)
        return 2
    with open(argv[1], errors="replace") as f:
        crashes = [line.rstrip("\n") for line in f if CRASH.search(line)]
    programs = wine_programs(argv[2:] or DEFAULT_FOLDERS)
    all_wines = bool(crashes)
    for line in crashes:
        found = ADDRESS.search(line)
        address = int(found.group(1) or found.group(2), 16) if found else None
        owner = next((name for start, end, name in programs if address is not None and start <= address < end),
                     None)
        if owner:
            print(f"a crash in Wine's own {owner}, a service of the Wine session and not the test: {line}")
        else:
            print(f"a crash of the test: {line}")
            all_wines = False
    return 0 if all_wines else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
