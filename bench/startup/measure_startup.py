#!/usr/bin/env python3
"""Start-up to the first painted frame and peak memory of X11 programs, watched from outside.

Each program is started with a fresh data folder (XDG_DATA_HOME). Through the X server this script sees
its top-level window created (CreateNotify on the root window), attaches a DAMAGE object to it at once,
and takes as the first painted frame the moment the damage reported for the mapped window covers the
whole window. Qt creates its windows without a background, so only the program's own drawing counts.
One second after that frame the peak resident memory (VmHWM) is read from /proc and the program is
stopped. The programs take turns within each round, in a rotating order, so load on the machine falls
on all of them alike; medians and the ratios of the first program to the others are printed.

With --callgrind N, each program is also started N times under valgrind's callgrind, from a fresh data
folder, and stopped once its event loop has gone idle after the first painted frame (it has used no CPU
time for a while); the instructions it ran by then are counted. Unlike the times these counts hardly
move with the load on the machine, so they are the figure to compare across machines and runs.

usage: measure_startup.py [--rounds N] [--settle SECONDS] [--callgrind N]
                          NAME=PROGRAM [ARG...] -- NAME=PROGRAM ...
The first program's window size, seen in a warm-up run, is passed as "WIDTHxHEIGHT" to every other
program whose arguments contain {size}.
"""

import argparse
import os
import re
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, display
from Xlib.ext import damage


class Watch:
    def __init__(self):
        self.d = display.Display()
        # A window can be gone before its damage object is made; that error concerns nobody.
        self.d.set_error_handler(lambda error, request: None)
        if not self.d.has_extension("DAMAGE"):
            sys.exit("the X server has no DAMAGE extension")
        self.d.damage_query_version()
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()

    def drain(self):
        while self.d.pending_events():
            self.d.next_event()

    def next_event(self, deadline):
        while not self.d.pending_events():
            left = deadline - time.perf_counter()
            if left <= 0:
                return None
            select.select([self.d.fileno()], [], [], left)
            # Reading the socket happens inside pending_events.
        return self.d.next_event()

    def run_once(self, argv, settle, timeout=30.0, callgrind_out=None):
        """Returns (wall ms to the first full frame, CPU ms the program had used by then, VmHWM in kB,
        (window width, height)). With callgrind_out the program runs under callgrind, writing its counts
        there, and is stopped only when it has gone idle after the first frame."""
        self.drain()
        data_home = tempfile.mkdtemp(prefix="kkt-startup-")
        env = dict(os.environ, XDG_DATA_HOME=data_home)
        if callgrind_out:
            argv = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + callgrind_out] + argv
        damages = {}  # window id -> damage object
        mapped = set()
        covered = {}  # window id -> bounding box (x0, y0, x1, y1) of the damage so far
        started = time.perf_counter()
        process = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = started + timeout
        frame = None
        size = None
        try:
            while frame is None:
                event = self.next_event(deadline)
                if event is None:
                    raise RuntimeError(f"no painted frame of {argv[0]} within {timeout} s")
                if event.type == X.CreateNotify and event.parent == self.root:
                    damages[event.window.id] = event.window.damage_create(damage.DamageReportRawRectangles)
                    self.d.flush()
                elif event.type == X.MapNotify and event.window.id in damages:
                    mapped.add(event.window.id)
                elif event.type == self.d.extension_event.DamageNotify:
                    window = event.drawable.id
                    if window not in damages:
                        continue
                    a, g = event.area, event.drawable_geometry
                    x0, y0, x1, y1 = covered.get(window, (a.x, a.y, a.x + a.width, a.y + a.height))
                    box = (min(x0, a.x), min(y0, a.y), max(x1, a.x + a.width), max(y1, a.y + a.height))
                    covered[window] = box
                    full = box[0] <= 0 and box[1] <= 0 and box[2] >= g.width and box[3] >= g.height
                    if window in mapped and full:
                        frame = (time.perf_counter() - started) * 1000.0
                        cpu = cpu_ms(process.pid)
                        size = (g.width, g.height)
            if callgrind_out:
                wait_idle(process.pid)
                return frame, cpu, None, size
            time.sleep(settle)
            with open(f"/proc/{process.pid}/status") as status:
                hwm = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
            return frame, cpu, hwm, size
        finally:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            # The program's windows, and the damage objects on them, went with it.
            self.d.sync()
            shutil.rmtree(data_home, ignore_errors=True)


def cpu_ms(pid):
    """CPU time of all the program's threads so far, from the scheduler's nanosecond counters. Unlike
    the wall time it hardly depends on what else the machine is doing."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as stat:
                total += int(stat.read().split()[0])
        except OSError:
            pass
    return total / 1e6


def wait_idle(pid, quiet_ms=5.0, interval=1.0, timeout=120.0):
    """Waits until the program used less than quiet_ms of CPU time in one interval: its event loop
    waits for events. Timers of its own (a blinking caret) would keep it from that; none of the
    measured windows has one."""
    deadline = time.perf_counter() + timeout
    last = cpu_ms(pid)
    while time.perf_counter() < deadline:
        time.sleep(interval)
        now = cpu_ms(pid)
        if now - last < quiet_ms:
            return
        last = now
    raise RuntimeError(f"process {pid} did not go idle within {timeout} s")


def callgrind_instructions(path):
    """The instructions counted in a callgrind output file (its "summary:" line)."""
    with open(path) as out:
        for line in out:
            match = re.match(r"(summary|totals):\s+(\d+)", line)
            if match:
                return int(match.group(2))
    raise RuntimeError(f"no instruction count in {path}")


def count_instructions(watch, programs, runs, keep=None):
    """Instructions of each program, start to idle after the first frame, as a list of runs. The
    callgrind files stay in the folder keep, when given, for callgrind_annotate."""
    counts = {name: [] for name, _ in programs}
    folder = keep or tempfile.mkdtemp(prefix="kkt-callgrind-")
    os.makedirs(folder, exist_ok=True)
    try:
        for r in range(runs):
            for name, argv in programs:
                out = os.path.join(folder, f"{name}.{r}.out")
                watch.run_once(argv, 0.0, timeout=300.0, callgrind_out=out)
                counts[name].append(callgrind_instructions(out))
    finally:
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)
    return counts


def parse_programs(words):
    programs, current = [], []
    for word in words + ["--"]:
        if word == "--":
            if current:
                name, _, program = current[0].partition("=")
                programs.append((name, [program] + current[1:]))
            current = []
        else:
            current.append(word)
    return programs


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--settle", type=float, default=1.0)
    parser.add_argument("--callgrind", type=int, default=0, metavar="N",
                        help="also count instructions under callgrind, N runs of each program")
    parser.add_argument("--keep-callgrind", metavar="FOLDER",
                        help="keep the callgrind files there (NAME.RUN.out) for callgrind_annotate")
    parser.add_argument("programs", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    programs = parse_programs([w for w in args.programs])
    if len(programs) < 2:
        parser.error("give at least two programs: NAME=PROGRAM [ARG...] -- NAME=PROGRAM ...")

    watch = Watch()
    # Warm-up: shared libraries, fonts and their caches are read once before anything is counted. The
    # first program's size goes to the others.
    _, _, _, (width, height) = watch.run_once(programs[0][1], 0.0)
    size = f"{width}x{height}"
    programs = [(name, [a.replace("{size}", size) for a in argv]) for name, argv in programs]
    for _, argv in programs[1:]:
        watch.run_once(argv, 0.0)

    results = {name: ([], [], []) for name, _ in programs}
    for r in range(args.rounds):
        order = programs[r % len(programs):] + programs[:r % len(programs)]
        for name, argv in order:
            ms, cpu, hwm, _ = watch.run_once(argv, args.settle)
            results[name][0].append(ms)
            results[name][1].append(cpu)
            results[name][2].append(hwm)

    first = programs[0][0]
    print(f"window {size}, {args.rounds} rounds, fresh XDG_DATA_HOME per start, "
          f"peak memory {args.settle:g} s after the first frame; medians, min..max")
    columns = (("first frame ms", 0, 1.0), ("CPU ms to frame", 1, 1.0), ("VmHWM MB", 2, 1 / 1024))
    print(f"{'program':<14}" + "".join(f"{title:>24}" for title, _, _ in columns))
    medians = {name: [statistics.median(results[name][i]) * scale for _, i, scale in columns]
               for name, _ in programs}
    for name, _ in programs:
        cells = []
        for (_, i, scale), median in zip(columns, medians[name]):
            values = results[name][i]
            cells.append(f"{median:.1f} ({min(values) * scale:.0f}..{max(values) * scale:.0f})")
        print(f"{name:<14}" + "".join(f"{cell:>24}" for cell in cells))
    for name, _ in programs[1:]:
        ratios = [a / b for a, b in zip(medians[first], medians[name])]
        print(f"{first} / {name:<14}" + "".join(f"{r:>24.2f}" for r in ratios))
    print(f"(goal: {first} within 1.10 of same-widgets in first frame and peak memory)")

    if args.callgrind > 0:
        counts = count_instructions(watch, programs, args.callgrind, args.keep_callgrind)
        print()
        print(f"instructions from start to the idle event loop after the first frame, callgrind, "
              f"{args.callgrind} run(s) of each; median, min..max, in millions")
        median = {name: statistics.median(values) for name, values in counts.items()}
        for name, values in counts.items():
            print(f"{name:<14}{median[name] / 1e6:>12.1f} ({min(values) / 1e6:.1f}..{max(values) / 1e6:.1f})")
        for name, _ in programs[1:]:
            print(f"{first} / {name:<14}{median[first] / median[name]:>8.3f}")
        print(f"(goal: {first} within 1.08 of same-widgets in instructions)")

if __name__ == "__main__":
    main()
