#!/usr/bin/env python3
"""Start-up to the first painted frame and peak memory of X11 programs, watched from outside.

Each program is started with a fresh data folder (XDG_DATA_HOME). Through the X server this script sees
its top-level window created (CreateNotify on the root window), attaches a DAMAGE object to it at once,
and takes as the first painted frame the moment the damage reported for the mapped window covers the
whole window. Qt creates its windows without a background, so only the program's own drawing counts.
One second after that frame the peak resident memory (VmHWM) is read from /proc and the program is
stopped. The programs take turns within each round, in a rotating order, so load on the machine falls
on all of them alike; medians and the ratios of the first program to the others are printed.

usage: measure_startup.py [--rounds N] [--settle SECONDS] NAME=PROGRAM [ARG...] -- NAME=PROGRAM ...
The first program's window size, seen in a warm-up run, is passed as "WIDTHxHEIGHT" to every other
program whose arguments contain {size}.
"""

import argparse
import os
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

    def run_once(self, argv, settle, timeout=30.0):
        """Returns (wall ms to the first full frame, CPU ms the program had used by then, VmHWM in kB,
        (window width, height))."""
        self.drain()
        data_home = tempfile.mkdtemp(prefix="kkt-startup-")
        env = dict(os.environ, XDG_DATA_HOME=data_home)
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
    print(f"(goal: {first} within 1.10 of same-widgets in start-up and peak memory)")

if __name__ == "__main__":
    main()
