#!/usr/bin/env python3
"""run.sh with and without a display. The tools it would install and build with are stand-ins that only
note that they were called and fail, so that nothing is installed or built: without a display none of
them may be called, and the two lines of the message are all it prints.

Usage: run_sh_test.py RUN_SH WORK_FOLDER
"""
import os
import shutil
import subprocess
import sys

TOOLS = ["dpkg-query", "apt-get", "sudo", "cmake"]
NO_DISPLAY = [
    "kktreg is a desktop program and there is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set).",
    "Start it from a desktop session, or under a virtual one (package xvfb): xvfb-run -a ./run.sh",
]


def main(argv):
    run_sh, work = argv[1:]
    shutil.rmtree(work, ignore_errors=True)
    tools = os.path.join(work, "bin")
    os.makedirs(tools)
    calls = os.path.join(work, "calls")
    for tool in TOOLS:
        path = os.path.join(tools, tool)
        with open(path, "w") as f:
            f.write('#!/bin/sh\necho %s >> "%s"\nexit 1\n' % (tool, calls))
        os.chmod(path, 0o755)
    base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    base["PATH"] = tools + os.pathsep + "/usr/bin:/bin"
    # (name, display variables, exit status, lines on stderr or None, whether it went on to install)
    cases = [
        ("no display", {}, 2, NO_DISPLAY, False),
        ("empty DISPLAY", {"DISPLAY": ""}, 2, NO_DISPLAY, False),
        ("an X display", {"DISPLAY": ":99"}, None, None, True),
        ("a Wayland display", {"WAYLAND_DISPLAY": "wayland-0"}, None, None, True),
    ]
    failed = 0
    for name, display, status, lines, went_on in cases:
        if os.path.exists(calls):
            os.remove(calls)
        done = subprocess.run(["bash", run_sh], env=dict(base, **display), capture_output=True, text=True,
                              stdin=subprocess.DEVNULL)
        called = open(calls).read().split() if os.path.exists(calls) else []
        problems = []
        if status is not None and done.returncode != status:
            problems.append("exit %d, expected %d" % (done.returncode, status))
        if status is None and done.returncode == 0:
            problems.append("exit 0 though the stand-in tools fail")
        if lines is not None and (done.stderr.splitlines() != lines or done.stdout):
            problems.append("printed %r and %r" % (done.stdout, done.stderr))
        if went_on != bool(called):
            problems.append("called %s" % (called or "none of %s" % TOOLS))
        if problems:
            failed += 1
            print("FAILED: %s: %s" % (name, "; ".join(problems)))
        else:
            print("ok: %s" % name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
