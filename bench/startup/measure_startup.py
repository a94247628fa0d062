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
        """Returns (milliseconds to the first full frame, VmHWM in kB, window width, height)."""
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
                    window = event.drawable
                    if window not in damages:
                        continue
                    a, g = event.area, event.drawable_geometry
                    x0, y0, x1, y1 = covered.get(window, (a.x, a.y, a.x + a.width, a.y + a.height))
                    box = (min(x0, a.x), min(y0, a.y), max(x1, a.x + a.width), max(y1, a.y + a.height))
                    covered[window] = box
                    full = box[0] <= 0 and box[1] <= 0 and box[2] >= g.width and box[3] >= g.height
                    if window in mapped and full:
                        frame = (time.perf_counter() - started) * 1000.0
                        size = (g.width, g.height)
            time.sleep(settle)
            with open(f"/proc/{process.pid}/status") as status:
                hwm = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
            return frame, hwm, size[0], size[1]
        finally:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
            for obj in damages.values():
                try:
                    self.d.damage_destroy(obj)
                except Exception:
                    pass
            self.d.sync()
            shutil.rmtree(data_home, ignore_errors=True)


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
    _, _, width, height = watch.run_once(programs[0][1], 0.0)
    size = f"{width}x{height}"
    programs = [(name, [a.replace("{size}", size) for a in argv]) for name, argv in programs]
    for _, argv in programs[1:]:
        watch.run_once(argv, 0.0)

    results = {name: ([], []) for name, _ in programs}
    for r in range(args.rounds):
        order = programs[r % len(programs):] + programs[:r % len(programs)]
        for name, argv in order:
            ms, hwm, _, _ = watch.run_once(argv, args.settle)
            results[name][0].append(ms)
            results[name][1].append(hwm)

    first = programs[0][0]
    print(f"window {size}, {args.rounds} rounds, fresh XDG_DATA_HOME per start, "
          f"peak memory {args.settle:g} s after the first frame")
    print(f"{'program':<16}{'first frame ms':>16}{'min..max':>16}{'VmHWM MB':>12}{'ratio start':>13}{'ratio mem':>11}")
    base_ms = statistics.median(results[first][0])
    base_mb = statistics.median(results[first][1]) / 1024.0
    for name, _ in programs:
        times, hwms = results[name]
        ms = statistics.median(times)
        mb = statistics.median(hwms) / 1024.0
        spread = f"{min(times):.0f}..{max(times):.0f}"
        ratio_ms = "" if name == first else f"{base_ms / ms:.2f}"
        ratio_mb = "" if name == first else f"{base_mb / mb:.2f}"
        print(f"{name:<16}{ms:>16.1f}{spread:>16}{mb:>12.1f}{ratio_ms:>13}{ratio_mb:>11}")
    print(f"(ratios: {first} divided by each floor; the goal is 1.10 or less against the same-widgets window)")


if __name__ == "__main__":
    main()
