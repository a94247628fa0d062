#!/usr/bin/env python3
"""The Windows 7 import check on folders laid out from small programs of this build: what it prints
and how it exits, line for line.

Usage: win7check_test.py CHECK ARCH WIN8_EXE NUMBERED_EXE MIX_USER_EXE LATER_DLL EARLIER_DLL WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys


def main(argv):
    check, arch, win8, numbered, user, later, earlier, work = argv[1:]
    windows7 = "a DLL of Windows 7 SP1"
    # (name, {file in the folder: file of the build}, exit status, lines printed)
    cases = [
        ("a program of Windows 8 functions",
         {"kkt_win8_imports.exe": win8}, 1,
         ["kkt_win8_imports.exe: imports from KERNEL32.dll what Windows 7 SP1 lacks: "
          "CreateFile2, GetSystemTimePreciseAsFileTime",
          "kkt_win8_imports.exe: imports api-ms-win-core-synch-l1-2-0.dll, which is neither in the folder "
          "nor %s (Sleep, WaitOnAddress)" % windows7,
          "1 of 1 modules do not load on Windows 7 SP1 (%s)" % arch]),
        ("a program importing a function of shell32.dll by its number",
         {"kkt_numbered_import.exe": numbered}, 1,
         ["kkt_numbered_import.exe: imports from shell32.dll by number, which this check cannot judge: #680",
          "1 of 1 modules do not load on Windows 7 SP1 (%s)" % arch]),
        ("a program beside the DLL it was linked against",
         {"kkt_mix_user.exe": user, "kktmix.dll": later}, 0,
         ["All 2 modules load on Windows 7 SP1 (%s)" % arch]),
        ("a program beside an earlier build of its DLL",
         {"kkt_mix_user.exe": user, "kktmix.dll": earlier}, 1,
         ["kkt_mix_user.exe: imports from kktmix.dll of the folder what it does not export: kkt_mix_two",
          "1 of 2 modules do not load on Windows 7 SP1 (%s)" % arch]),
        # Windows looks for an imported DLL beside the program, not in the folder's subfolders.
        ("a program whose DLL is only in a subfolder",
         {"kkt_mix_user.exe": user, "plugins/kktmix.dll": later}, 1,
         ["kkt_mix_user.exe: imports kktmix.dll, which is neither in the folder nor %s "
          "(kkt_mix_one, kkt_mix_two)" % windows7,
          "1 of 2 modules do not load on Windows 7 SP1 (%s)" % arch]),
        # The names of Windows' DLLs are matched in any case, as Windows does.
        ("a program beside its DLL, both named in capitals",
         {"KKT_MIX_USER.EXE": user, "KKTMIX.DLL": later}, 0,
         ["All 2 modules load on Windows 7 SP1 (%s)" % arch]),
    ]
    failed = 0
    shutil.rmtree(work, ignore_errors=True)
    for number, (name, files, status, lines) in enumerate(cases):
        folder = os.path.join(work, str(number))
        for inside, built in files.items():
            os.makedirs(os.path.dirname(os.path.join(folder, inside)), exist_ok=True)
            shutil.copyfile(built, os.path.join(folder, inside))
        done = subprocess.run([sys.executable, check, folder], capture_output=True, text=True)
        got = done.stdout.splitlines()
        if done.returncode != status or got != lines:
            failed += 1
            print("FAILED: %s: exit %d, expected %d" % (name, done.returncode, status))
            print("  printed:\n    " + "\n    ".join(got + done.stderr.splitlines()))
            print("  expected:\n    " + "\n    ".join(lines))
        else:
            print("ok: %s" % name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
