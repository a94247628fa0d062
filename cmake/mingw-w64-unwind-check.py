"""Fails when a 32-bit Windows program of the build has unwind entries that hide a function from the
exception unwinder.

The 32-bit mingw-w64 compiler unwinds exceptions with DWARF tables: at start the program registers its
.eh_frame with the unwinder, which sorts the entries by start address and finds a frame's entry by binary
search. An empty entry (zero length, as an empty "cold" part of a function gets) that starts where a
function's real entry starts makes the search step past the real one, depending on where the two land in
the sorted order: the function is then unknown to the unwinder, an exception thrown through it is never
caught, and the program ends in std::terminate ("terminate called after throwing ..."), exit code 3.

And one unwinder per process: each program registers its tables with the runtime DLL
(libgcc_s_dw2-1.dll) when that DLL is already loaded, as it is wherever Qt's DLLs are. A program that
loads Qt but carries its own copy of the runtime would throw through that copy, which then knows none of
its functions: every exception ends in std::terminate. Such a program must use the runtime DLLs itself.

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
                # Ours only: not Wine's (the prefixes), nor Qt's and its runtime (its unpacked folder, and
                # the program folder and its unpacked copies, which hold them beside kktreg.exe, checked
                # where it is built).
                parts = os.path.relpath(folder, path).split(os.sep)
                if any(p.startswith(("wineprefix", "winapp", "deploy", "qt-6")) for p in parts):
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


def imports(objdump, program):
    headers = subprocess.run([objdump, "-p", program], check=True, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL).stdout.decode(errors="replace")
    return {m.group(1).lower() for m in re.finditer(r"DLL Name: (\S+)", headers)}


def own_runtime_beside_qt(objdump, program):
    dlls = imports(objdump, program)
    loads_qt = any(re.match(r"qt[56]", name) for name in dlls)
    return loads_qt and not dlls & {"libgcc_s_dw2-1.dll", "libstdc++-6.dll"}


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
        if own_runtime_beside_qt(objdump, program):
            faults.append("%s: loads Qt, whose runtime DLL gets its unwind tables, but throws through a"
                          " runtime of its own" % program)
    if checked == 0:
        print("no program found in", " ".join(sys.argv[2:]))
        return 1
    for fault in faults:
        print(fault)
    print("%d of %d programs have functions an exception cannot unwind through" % (len(faults), checked))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
