#!/usr/bin/env python3
"""The zip as the engineer gets it, and its symbols zip: the modules stripped and each linked to its
symbols, the README as Notepad of Windows 7 reads it, the manifest of kktreg.exe.

Usage: folder_test.py ARCH ZIP SYMBOLS_ZIP
"""
import binascii
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
import zipfile

SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}
BOM = b"\xef\xbb\xbf"


def objdump(arch, *arguments):
    done = subprocess.run([arch + "-w64-mingw32-objdump", *arguments], capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError("objdump %s: %s" % (" ".join(arguments), done.stderr.strip()))
    return done.stdout


def sections(arch, path):
    return re.findall(r"^\s*\d+\s+(\S+)\s", objdump(arch, "-h", path), re.M)


def symbol_count(arch, path):
    return len(re.findall(r"^\[\s*\d+\]", objdump(arch, "-t", path), re.M))


def debug_link(arch, path):
    """The file name and checksum that the module's .gnu_debuglink names, or None."""
    if ".gnu_debuglink" not in sections(arch, path):
        return None
    data = b""
    for line in objdump(arch, "-s", "-j", ".gnu_debuglink", path).splitlines():
        dump = re.match(r"^ [0-9a-f]+ ((?:[0-9a-f]{2,8} ?){1,4})", line)
        if dump:
            data += bytes.fromhex(dump.group(1).replace(" ", ""))
    name, _, rest = data.partition(b"\0")
    # The checksum follows the name, its terminator and padding to four bytes.
    offset = (len(name) + 1 + 3) // 4 * 4 - len(name) - 1
    return name.decode(), int.from_bytes(rest[offset:offset + 4], "little")


def check_stripped(arch, folder, symbols):
    """Every module without symbols or debug information, naming the file that holds those it had."""
    problems = []
    modules = []
    linked = 0
    for root, _, files in os.walk(folder):
        for name in sorted(files):
            if name.lower().endswith((".exe", ".dll")):
                modules.append(os.path.relpath(os.path.join(root, name), folder))
    for module in sorted(modules):
        path = os.path.join(folder, module)
        debug_sections = [s for s in sections(arch, path) if s.startswith(".debug")]
        if debug_sections:
            problems.append("%s keeps its debug information (%s)" % (module, ", ".join(debug_sections)))
        if symbol_count(arch, path):
            problems.append("%s keeps %d symbols" % (module, symbol_count(arch, path)))
        link = debug_link(arch, path)
        kept = os.path.join(symbols, module + ".debug")
        if link is None:
            # A module that came without symbols (Qt's DLLs do) has none to keep; the program always has.
            if module == "kktreg.exe":
                problems.append("%s names no file of its symbols" % module)
            continue
        linked += 1
        if link[0] != os.path.basename(module) + ".debug":
            problems.append("%s names %s for its symbols" % (module, link[0]))
        elif not os.path.exists(kept):
            problems.append("%s: the symbols zip has no %s.debug" % (module, module))
        else:
            with open(kept, "rb") as f:
                checksum = binascii.crc32(f.read())
            if checksum != link[1]:
                problems.append("%s: %s.debug in the symbols zip is of another build" % (module, module))
            elif not symbol_count(arch, kept):
                problems.append("%s: %s.debug holds no symbols" % (module, module))
    for root, _, files in os.walk(symbols):
        for name in files:
            module = os.path.relpath(os.path.join(root, name), symbols)[: -len(".debug")]
            if module not in modules:
                problems.append("the symbols zip holds %s, of no module of the folder" % name)
    return problems, len(modules), linked


def check_readme(folder):
    with open(os.path.join(folder, "README.txt"), "rb") as f:
        data = f.read()
    problems = []
    if not data.startswith(BOM):
        problems.append("README.txt does not start with the UTF-8 byte order mark")
    bare = data.replace(b"\r\n", b"")
    if b"\n" in bare or b"\r" in bare:
        problems.append("README.txt has line ends other than CRLF")
    if not data.endswith(b"\r\n"):
        problems.append("README.txt does not end its last line")
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as error:
        problems.append("README.txt is not UTF-8: %s" % error)
        return problems
    versions = "Windows 7 SP1, Windows 8.1, Windows 10 (все выпуски, в том числе LTSB 2015"
    if versions not in text.replace("\r\n", "\n"):
        problems.append("README.txt does not name the Windows versions it runs on")
    return problems


def check_manifest(folder):
    with open(os.path.join(folder, "kktreg.exe"), "rb") as f:
        data = f.read()
    found = re.findall(rb"<\?xml[^>]*\?>\s*<assembly\b.*?</assembly>", data, re.S)
    if len(found) != 1:
        return ["kktreg.exe carries %d manifests" % len(found)]
    manifest = ElementTree.fromstring(found[0].split(b"?>", 1)[1])
    problems = []
    declared = {e.get("Id").lower() for e in manifest.iter() if e.tag.endswith("}supportedOS")}
    for guid, system in SUPPORTED_OS.items():
        if guid not in declared:
            problems.append("the manifest does not declare %s" % system)
    for guid in sorted(declared - set(SUPPORTED_OS)):
        problems.append("the manifest declares an unknown system %s" % guid)
    # Qt sets the process's DPI awareness itself at start, and that call fails after the manifest's.
    dpi = sorted({e.tag.split("}")[-1] for e in manifest.iter() if e.tag.split("}")[-1].startswith("dpiAware")})
    if dpi:
        problems.append("the manifest sets the DPI awareness (%s)" % ", ".join(dpi))
    levels = [e.get("level") for e in manifest.iter() if e.tag.endswith("}requestedExecutionLevel")]
    if levels != ["asInvoker"]:
        problems.append("the manifest asks for the rights %s, not the invoking user's" % levels)
    return problems


def main(argv):
    arch, package, symbols_package = argv[1:]
    with tempfile.TemporaryDirectory(prefix="winfolder-") as work:
        for archive in package, symbols_package:
            with zipfile.ZipFile(archive) as z:
                z.extractall(os.path.join(work, os.path.basename(archive)))
        name = os.path.basename(package)[: -len(".zip")]
        folder = os.path.join(work, os.path.basename(package), name)
        symbols = os.path.join(work, os.path.basename(symbols_package), name)
        stripped, modules, linked = check_stripped(arch, folder, symbols)
        checks = [("%d modules stripped, %d of them linked to their symbols" % (modules, linked), stripped),
                  ("README.txt in UTF-8 with its mark and CRLF", check_readme(folder)),
                  ("the manifest of kktreg.exe", check_manifest(folder))]
    failed = 0
    for name, problems in checks:
        if problems:
            failed += 1
            print("FAILED: %s:\n    %s" % (name, "\n    ".join(problems)))
        else:
            print("ok: %s" % name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
