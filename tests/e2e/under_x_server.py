"""Runs a test program on a virtual X server of its own, and is the hand that test uses from outside.

    under_x_server.py run <program> [<argument>...]
        starts Xvfb on a free display, runs the program there on Qt's X11 platform, on a session bus of
        its own as a desktop has one, and ends with its exit code; the program finds this script in
        KKT_X_HAND, to call it as below.
    under_x_server.py click <x> <y>
        moves the pointer to (x, y) on the screen and clicks the left button there through the XTest
        extension, as the mouse does, and prints the X server's time just before the click and just
        after it: "<before> <after>", in the server's milliseconds.

The X server takes the click at once, whatever the program does meanwhile: a program busy in a call sees
it only once it reads its connection again.
"""

import os
import subprocess
import sys

import kktui


def _server_time(d, window):
    """The X server's time now: a property changed on a window of our own comes back stamped with it."""
    from Xlib import X, Xatom
    window.change_property(Xatom.WM_NAME, Xatom.STRING, 8, b"", mode=X.PropModeAppend)
    d.flush()
    while True:
        event = d.next_event()
        if event.type == X.PropertyNotify:
            return event.time


def click(x, y):
    from Xlib import X, display
    from Xlib.ext import xtest
    d = display.Display()
    root = d.screen().root
    clock = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly, X.CopyFromParent,
                               event_mask=X.PropertyChangeMask)
    xtest.fake_input(d, X.MotionNotify, x=x, y=y)
    d.sync()
    before = _server_time(d, clock)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)
    d.sync()
    after = _server_time(d, clock)
    d.close()
    print(before, after)
    return 0


def run(command):
    env = dict(os.environ)
    for name in ("WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "XAUTHORITY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                 "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"):
        env.pop(name, None)
    env["QT_QPA_PLATFORM"] = "xcb"
    env["KKT_X_HAND"] = os.path.abspath(__file__)
    with open(os.devnull, "wb") as log:
        server, display_name = kktui._start_display(log)
        env["DISPLAY"] = display_name
        try:
            return subprocess.call(["dbus-run-session", "--"] + command, env=env, timeout=kktui.RUN_TIMEOUT)
        except subprocess.TimeoutExpired:
            print("FAILED: %s did not end within %.0f s" % (command[0], kktui.RUN_TIMEOUT))
            return 1
        finally:
            server.terminate()
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "run":
        return run(sys.argv[2:])
    if len(sys.argv) == 4 and sys.argv[1] == "click":
        return click(int(sys.argv[2]), int(sys.argv[3]))
    print("usage: %s run <program> [<argument>...] | click <x> <y>" % sys.argv[0])
    return 2


if __name__ == "__main__":
    sys.exit(main())
