#!/usr/bin/env python3
"""Crash reports in a Windows test's output, each told as a Wine service's or the test's own: a report at
an address inside Wine's ntoskrnl.exe (64- and 32-bit) is a service's; one inside a Wine DLL that a test
process loads (user32.dll), inside the test's own program, or with no address at all is the test's."""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
tool = os.path.join(here, "..", "..", "cmake", "wine-crash-origin.py")
sys.path.insert(0, os.path.dirname(tool))
origin = __import__("wine-crash-origin")


def wine_file(arch, name):
    for folder in sorted(os.path.join(p, f"{arch}-windows") for p in
                         ["/usr/lib/x86_64-linux-gnu/wine", "/usr/lib/i386-linux-gnu/wine", "/usr/lib/wine"]):
        path = os.path.join(folder, name)
        if os.path.exists(path):
            return path
    sys.exit(f"no {arch} {name} in Wine's folders")


def inside(arch, name, offset=0x12391):
    start, end = origin.image_range(wine_file(arch, name))
    assert start + offset < end
    return start + offset


def report(address, width=16):
    return (f"wine: Unhandled page fault on read access to {0x8:0{width}X} at address {address:0{width}X} "
            "(thread 007c), starting debugger...")


def debugger_line(address):
    return f"Unhandled exception: page fault on write access to 0x0000000000000000 in 64-bit code (0x{address:016x})."


def run(lines):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as log:
        log.write("[==========] Running 4 tests from 3 test suites.\n" + "\n".join(lines) +
                  "\n[  PASSED  ] 4 tests.\n")
    try:
        done = subprocess.run([sys.executable, tool, log.name], capture_output=True, text=True)
        return done.returncode, done.stdout
    finally:
        os.unlink(log.name)


cases = [
    ("ntoskrnl.exe of 64-bit Wine, as winedevice.exe crashed", [report(inside("x86_64", "ntoskrnl.exe"))], 0,
     "a crash in Wine's own ntoskrnl.exe"),
    ("ntoskrnl.exe of 32-bit Wine", [report(inside("i386", "ntoskrnl.exe"), 8)], 0,
     "a crash in Wine's own ntoskrnl.exe"),
    ("user32.dll, which the test loads", [report(inside("x86_64", "user32.dll", 0x1000))], 1, "a crash of the test"),
    ("the test's own program at 0x140001234", [report(0x140001234)], 1, "a crash of the test"),
    ("a service's and the test's", [report(inside("x86_64", "ntoskrnl.exe")), report(0x140001234)], 1,
     "a crash of the test"),
    ("the debugger's line for ntoskrnl.exe", [debugger_line(inside("x86_64", "ntoskrnl.exe"))], 0,
     "a crash in Wine's own ntoskrnl.exe"),
    ("the debugger's line for the test's own program", [debugger_line(0x140001530)], 1, "a crash of the test"),
    ("a report with no address", ["wine: Unhandled exception 0x80000003 in thread 24"], 1, "a crash of the test"),
    ("no crash report at all", [], 1, ""),
]
failures = 0
for name, lines, expected_code, expected_text in cases:
    code, out = run(lines)
    if code != expected_code or expected_text not in out:
        failures += 1
        print(f"FAILED: {name}: exit {code} (expected {expected_code}), printed {out!r}")
    else:
        print(f"ok: {name}")
print(f"{len(cases) - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
