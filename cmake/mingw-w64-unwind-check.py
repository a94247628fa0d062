"""Fails when a 32-bit Windows program of the build has unwind entries that hide a function from the
exception unwinder.

The 32-bit mingw-w64 compiler unwinds exceptions with DWARF tables: at start the program registers its
.eh_frame with the unwinder, which sorts the entries by start address and finds a frame's entry by binary
search. An empty entry (zero length, as an empty "cold" part of a function gets) that starts where a
function's real entry starts makes the search step past the real one, depending on where the two land in
the sorted order: the function is then unknown to the unwinder, an exception thrown through it is never
caught, and the program ends in std::terminate ("terminate called after throwing ..."), exit code 3.

Usage: mingw-w64-unwind-check.py <objdump> <program or folder> ...
(folders are searched for .exe and .dll files)
"""

import os
import re
import subprocess
import sys

FDE = re.compile(r"^[0-9a-f]+ [0-9a-f]+ [0-9a-f]+ FDE cie=[0-9a-f]+ pc=([0-9a-f]+)\.\.([0-9a-f]+)$")


def programs(paths):
    for path in paths:
        if os.path.isdir(path):
            for folder, _, files in os.walk(path):
                # Wine prefixes and unpacked copies hold Wine's and the zip's own files.
                if "wineprefix" in folder or "winapp" in folder:
                    continue
                for name in sorted(files):
                    if name.endswith((".exe", ".dll")):
                        yield os.path.join(folder, name)
        else:
            yield path


def hidden_entries(objdump, program):
    frames = subprocess.run([objdump, "--dwarf=frames", program], check=True, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL).stdout.decode(errors="replace")
    starts = {}
    for line in frames.splitlines():
        match = FDE.match(line.strip())
        if match:
            begin, end = (int(x, 16) for x in match.groups())
            starts.setdefault(begin, []).append(end - begin)
    return sorted(hex(begin) for begin, lengths in starts.items() if 0 in lengths and any(lengths))


def main():
    objdump = sys.argv[1]
    checked = 0
    faults = []
    for program in programs(sys.argv[2:]):
        checked += 1
        hidden = hidden_entries(objdump, program)
        if hidden:
            faults.append("%s: an empty unwind entry shares its start with a function's at %s"
                          % (program, ", ".join(hidden)))
    if checked == 0:
        print("no program found in", " ".join(sys.argv[2:]))
        return 1
    for fault in faults:
        print(fault)
    print("%d of %d programs have functions an exception cannot unwind through" % (len(faults), checked))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
