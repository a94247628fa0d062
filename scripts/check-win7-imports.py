#!/usr/bin/env python3
"""Whether every program and DLL of a Windows folder (or its zip) loads on Windows 7 SP1.

Wine cannot tell: it supplies every function of every Windows version whatever version it reports.
The import tables can. For each .exe and .dll of the folder this reads them with mingw-w64's objdump
and refuses
  - a DLL that is neither in the folder's top (where Windows looks first for an import) nor on the
    list of DLLs Windows 7 SP1 has (win7/system-dlls.txt);
  - a function of a system DLL that Windows 7 SP1 lacks: one that mingw-w64's headers declare for a
    later Windows only (they are preprocessed once for Windows 7, once for the latest), or one they
    declare for every version though it came later (win7/later-functions.txt);
  - a function of a DLL of the folder that this DLL does not export (a DLL from another build);
  - a function of a system DLL imported by its number, which says nothing of its age.

Usage: check-win7-imports.py FOLDER|ZIP
Prints one line per refusal, then the verdict; exits 1 when a module would not load, 2 on a usage
or tool error.
"""
import os
import re
import subprocess
import sys
import tempfile
import threading
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
LISTS = os.path.join(HERE, "win7")

# The declarations that Windows' system DLLs export, as mingw-w64 has them. Every header is one a
# program of ours or Qt's takes its imports through; msvcrt's come from the C headers.
HEADERS = """winsock2.h ws2tcpip.h windows.h shellapi.h shlobj.h shlwapi.h dwmapi.h uxtheme.h imm.h
mmsystem.h userenv.h wtsapi32.h lm.h winnetwk.h authz.h d3d9.h d3d11.h dxgi1_6.h dwrite.h
shellscalingapi.h roapi.h winstring.h commdlg.h commctrl.h ole2.h oleauto.h olectl.h tlhelp32.h psapi.h
setupapi.h wincrypt.h sddl.h aclapi.h synchapi.h dbghelp.h winver.h
stdio.h stdlib.h string.h wchar.h math.h time.h locale.h signal.h setjmp.h process.h io.h direct.h
fcntl.h malloc.h errno.h ctype.h conio.h float.h sys/stat.h sys/timeb.h sys/utime.h""".split()

WINDOWS_7 = ("0x0601", "0x06010000")
LATEST = ("0x0A00", "0x0A00000C")

MACHINES = {0x8664: "x86_64", 0x014C: "i686"}


def read_list(name):
    """A list file: one name a line, '#' starts a comment."""
    with open(os.path.join(LISTS, name), encoding="utf-8") as f:
        return {line.split("#", 1)[0].strip() for line in f} - {""}


def machine_of(path):
    """The processor a PE file is built for, or None when it is no PE file."""
    with open(path, "rb") as f:
        head = f.read(0x400)
    if head[:2] != b"MZ" or len(head) < 0x40:
        return None
    pe = int.from_bytes(head[0x3C:0x40], "little")
    with open(path, "rb") as f:
        f.seek(pe)
        signature = f.read(6)
    if signature[:4] != b"PE\0\0":
        return None
    return MACHINES.get(int.from_bytes(signature[4:6], "little"))


def declared_functions(arch, versions):
    """For each Windows version, every name the headers declare as a function (a name before '('),
    preprocessed side by side."""
    source = "".join("#include <%s>\n" % h for h in HEADERS)
    runs = []
    for winnt, ntddi in versions:
        command = [arch + "-w64-mingw32-g++", "-E", "-P", "-x", "c++", "-",
                   "-D_WIN32_WINNT=" + winnt, "-DWINVER=" + winnt, "-DNTDDI_VERSION=" + ntddi]
        run = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
        # Each writes megabytes: read them on threads of their own so that neither blocks on a full pipe.
        result = {}
        reader = threading.Thread(target=lambda r=run, out=result: out.update(
            zip(("stdout", "stderr"), r.communicate(source))))
        reader.start()
        runs.append((winnt, run, reader, result))
    declared = []
    for winnt, run, reader, result in runs:
        reader.join()
        if run.returncode != 0:
            sys.exit("check-win7-imports: the headers did not preprocess for %s:\n%s" % (winnt, result["stderr"]))
        declared.append(set(re.findall(r"\b([A-Za-z_]\w*)\s*\(", result["stdout"])))
    return declared


def read_tables(arch, path):
    """The imports ({dll name: [function or #ordinal]}) and the exported names and ordinals of a module."""
    done = subprocess.run([arch + "-w64-mingw32-objdump", "-p", path], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("check-win7-imports: objdump could not read %s:\n%s" % (path, done.stderr))
    imports, exports = {}, set()
    dll = None
    section = None
    for line in done.stdout.splitlines():
        if line.startswith("The Import Tables"):
            section = "imports"
        elif line.startswith("The Export Tables"):
            section = "exports"
        elif line.startswith(("The ", "PE File Base Relocations", "Sections:")):
            section = None
        elif section == "imports":
            name = re.match(r"\s+DLL Name: (\S+)", line)
            # "vma hint name", or for an import by number "thunk ordinal <none>", where the thunk holds
            # the number in its low 16 bits (objdump writes the ordinal itself in decimal or in hex).
            entry = re.match(r"\s+([0-9a-f]+)\s+[0-9a-f]+\s+(\S+)\s*$", line)
            if name:
                dll = name.group(1)
                imports.setdefault(dll, [])
            elif dll and entry:
                member = entry.group(2)
                imports[dll].append(member if member != "<none>" else "#%d" % (int(entry.group(1), 16) & 0xFFFF))
        elif section == "exports":
            # "[   3] name" in the name table; "[   3] +base[   4] rva ..." in the address table.
            named = re.match(r"\s+\[\s*\d+\]\s+(\S+)\s*$", line)
            numbered = re.match(r"\s+\[\s*\d+\]\s+\+base\[\s*(\d+)\]", line)
            if named:
                exports.add(named.group(1))
            elif numbered:
                exports.add("#" + numbered.group(1))
    return imports, exports


def listed(names, shown=8):
    """Names for a line: a DLL of another build misses hundreds, and the first few tell."""
    if len(names) <= shown:
        return ", ".join(names)
    return "%s and %d more" % (", ".join(names[:shown]), len(names) - shown)


def modules_of(folder):
    """Every .exe and .dll below the folder, as paths relative to it, in a stable order."""
    found = []
    for root, _, files in os.walk(folder):
        for name in files:
            if name.lower().endswith((".exe", ".dll")):
                found.append(os.path.relpath(os.path.join(root, name), folder))
    return sorted(found, key=lambda p: (p.count(os.sep), p.lower()))


def check(folder):
    modules = modules_of(folder)
    if not modules:
        print("check-win7-imports: %s holds no .exe or .dll" % folder, file=sys.stderr)
        return 2
    arches = {}
    for module in modules:
        arch = machine_of(os.path.join(folder, module))
        if arch is None:
            print("check-win7-imports: %s is no Windows program or DLL of a known processor" % module,
                  file=sys.stderr)
            return 2
        arches[module] = arch
    if len(set(arches.values())) > 1:
        print("check-win7-imports: the folder mixes processors: %s" %
              ", ".join("%s %s" % (m, a) for m, a in arches.items()), file=sys.stderr)
        return 2
    arch = next(iter(arches.values()))

    system_dlls = {name.lower() for name in read_list("system-dlls.txt")}
    later = read_list("later-functions.txt")
    windows_7, latest = declared_functions(arch, [WINDOWS_7, LATEST])
    later |= latest - windows_7

    tables = {m: read_tables(arch, os.path.join(folder, m)) for m in modules}
    # Windows finds an imported DLL in the program's own folder first: the top of this one.
    own = {m.lower(): m for m in modules if os.sep not in m and m.lower().endswith(".dll")}

    refusing = 0
    for module in modules:
        imports = tables[module][0]
        refusals = []
        for dll, functions in imports.items():
            if dll.lower() in own:
                exported = tables[own[dll.lower()]][1]
                missing = [f for f in functions if f not in exported]
                if missing:
                    refusals.append("imports from %s of the folder what it does not export: %s" %
                                    (own[dll.lower()], listed(missing)))
            elif dll.lower() not in system_dlls:
                refusals.append("imports %s, which is neither in the folder nor a DLL of Windows 7 SP1 (%s)" %
                                (dll, ", ".join(functions)))
            else:
                newer = [f for f in functions if f in later]
                if newer:
                    refusals.append("imports from %s what Windows 7 SP1 lacks: %s" % (dll, ", ".join(newer)))
                # A number says nothing of the function's age: not to be passed unseen.
                numbered = [f for f in functions if f.startswith("#")]
                if numbered:
                    refusals.append("imports from %s by number, which this check cannot judge: %s" %
                                    (dll, ", ".join(numbered)))
        for refusal in refusals:
            print("%s: %s" % (module.replace(os.sep, "\\"), refusal))
        refusing += bool(refusals)

    if refusing:
        print("%d of %d modules do not load on Windows 7 SP1 (%s)" % (refusing, len(modules), arch))
        return 1
    print("All %d modules load on Windows 7 SP1 (%s)" % (len(modules), arch))
    return 0


def main(argv):
    if len(argv) != 2:
        print("usage: check-win7-imports.py FOLDER|ZIP", file=sys.stderr)
        return 2
    target = argv[1]
    if os.path.isdir(target):
        return check(target)
    if not zipfile.is_zipfile(target):
        print("check-win7-imports: %s is neither a folder nor a zip" % target, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="win7-imports-") as unpacked:
        with zipfile.ZipFile(target) as archive:
            archive.extractall(unpacked)
        tops = os.listdir(unpacked)
        # A zip holds the folder itself, by its name.
        folder = os.path.join(unpacked, tops[0]) if len(tops) == 1 and os.path.isdir(
            os.path.join(unpacked, tops[0])) else unpacked
        return check(folder)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
