"""Drives the real kktreg from outside, as an operator or a screen reader would.

Each scenario gets its own virtual X server, its own session and accessibility bus, and a fresh user data
folder (so a factory-fresh simulated register). The program knows nothing of the test: every press, every
typed text and every read goes through the accessibility bus or the X server, as a hand or a screen
reader would do it.

A scenario file lists its scenarios in a dict and ends with `sys.exit(kktui.main(SCENARIOS))`; it is
started as `scenario_file.py <scenario> <path to kktreg> <output folder>`.
"""

import os
import re
import select
import shutil
import subprocess
import sys
import time
import traceback
from contextlib import contextmanager

MAIN_TITLE = "Регистрация ККТ"
APP_TITLE = "kktreg"  # the default error display's caption: the executable's name

# Whatever the caller's shell holds must not decide where or how the program under test shows itself.
_CLEARED_VARIABLES = [
    "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
    "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI",
    "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
    "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "NO_AT_BRIDGE",
    "GTK_MODULES", "LC_ALL", "LANGUAGE", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
]

STEP_TIMEOUT = 20.0  # seconds any one thing may take to show before the step is called failed
RUN_TIMEOUT = 120.0  # the whole scenario, program start and close included


class StepFailed(Exception):
    pass


def _clean_environment(base):
    env = {k: v for k, v in base.items() if k not in _CLEARED_VARIABLES}
    env["LANG"] = "C.UTF-8"
    return env


# ---------------------------------------------------------------------------------------------------------
# Outer process: the virtual display (and a window manager when asked), then the inner run on its own bus.

def _start_display(log):
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"],
        pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    # -displayfd lets the server take a free display number itself, so parallel scenarios never collide.
    # It writes the number and then a line end; closing the pipe before the line end would kill it.
    received = b""
    deadline = time.monotonic() + 20
    while not received.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(read_end, 64) if ready else b""
        if not chunk:
            break
        received += chunk
    os.close(read_end)
    number = received.decode().strip() if received.endswith(b"\n") else ""
    if not number:
        server.kill()
        raise StepFailed("the virtual X server did not start")
    return server, ":" + number


def _start_window_manager(env, log):
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=log, stderr=log)
    from Xlib import display as xdisplay
    d = xdisplay.Display(env["DISPLAY"])
    check = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
    deadline = time.monotonic() + STEP_TIMEOUT
    while d.screen().root.get_full_property(check, 0) is None:
        if time.monotonic() > deadline or manager.poll() is not None:
            raise StepFailed("the window manager did not start")
        time.sleep(0.1)
    d.close()
    return manager


def _outer(scenario, program, out_dir, window_manager):
    os.makedirs(out_dir, exist_ok=True)
    env = _clean_environment(os.environ)
    with open(os.path.join(out_dir, "display.log"), "wb") as log:
        server, display_name = _start_display(log)
        env["DISPLAY"] = display_name
        env.pop("XAUTHORITY", None)
        manager = None
        try:
            if window_manager:
                manager = _start_window_manager(env, log)
            env["KKT_E2E_INNER"] = "1"
            inner = subprocess.Popen(
                ["dbus-run-session", "--", sys.executable, os.path.abspath(sys.argv[0]), scenario, program, out_dir],
                env=env, start_new_session=True)
            try:
                return inner.wait(timeout=RUN_TIMEOUT)
            except subprocess.TimeoutExpired:
                print("FAILED: scenario %s did not end within %.0f s" % (scenario, RUN_TIMEOUT))
                os.killpg(inner.pid, 9)
                inner.wait()
                return 1
        finally:
            for process in (manager, server):
                if process is not None and process.poll() is None:
                    process.terminate()
                    try:
                        process.wait(timeout=10)
                    except subprocess.TimeoutExpired:
                        process.kill()


def main(scenarios, window_manager=()):
    """Entry point of a scenario file. `window_manager` names the scenarios that need one."""
    if len(sys.argv) != 4 or sys.argv[1] not in scenarios:
        print("usage: %s {%s} <kktreg> <output folder>" % (sys.argv[0], "|".join(scenarios)))
        return 2
    scenario, program, out_dir = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    if os.environ.get("KKT_E2E_INNER") != "1":
        return _outer(scenario, program, out_dir, scenario in window_manager)
    return _inner(scenarios[scenario], scenario, program, out_dir)


# ---------------------------------------------------------------------------------------------------------
# Inner process: the program under test and the hand that drives it.

def _inner(run_scenario, scenario, program, out_dir):
    data = os.path.join(out_dir, "data")
    shutil.rmtree(data, ignore_errors=True)  # a factory-fresh simulated register
    os.makedirs(data)
    ui = Session(program, data, out_dir)
    try:
        ui.start()
        run_scenario(ui)
        ui.close_main_window()
    except Exception as failure:
        if not isinstance(failure, StepFailed):
            traceback.print_exc()
        print("FAILED in scenario %s, step %s: %s" % (scenario, ui.current_step, failure))
        print("Last screen:\n" + ui.screen_text())
        ui.screenshot(os.path.join(out_dir, "failed.png"))
        return 1
    finally:
        ui.stop()
    print("%s: every step showed what it should" % scenario)
    return 0


def descendants(node):
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def role(node):
    """The node's role, or None for a node that went away while the tree was walked (a box closing)."""
    try:
        return node.getRoleName()
    except Exception:
        return None


def name_of(node):
    try:
        return node.name
    except Exception:
        return None


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def showing(node):
    import pyatspi
    return has_state(node, pyatspi.STATE_SHOWING)


def selected(node):
    import pyatspi
    return has_state(node, pyatspi.STATE_SELECTED)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def check(condition, message):
    if not condition:
        raise StepFailed(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise StepFailed("%s:\n  expected %r\n  shown    %r" % (what, expected, actual))


# Roles of the controls that hold a value the operator reads or types; a screen reader names each by
# its accessible name, and without one it can only say "edit" or "list".
NAMED_ROLES = {"text", "password text", "combo box", "list", "list box", "tree", "table", "tree table",
               "spin button"}


class Session:
    def __init__(self, program, data, out_dir):
        self.program = program
        self.data = data
        self.out_dir = out_dir
        self.process = None
        self.app = None
        self.current_step = "start"

    # --- lifetime ---------------------------------------------------------------------------------------

    def start(self):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", XDG_DATA_HOME=self.data)
        env.pop("KKT_E2E_INNER", None)
        self.log = open(os.path.join(self.out_dir, "kktreg.log"), "wb")
        self.process = subprocess.Popen([self.program], env=env, cwd=self.out_dir, stdout=self.log, stderr=self.log)
        with self.step("kktreg shows its main window"):
            self.app = self.wait_for("kktreg on the accessibility bus", self._find_application)
            self.main = self.wait_for("main window " + MAIN_TITLE, lambda: self.window(MAIN_TITLE))

    def _find_application(self):
        import pyatspi
        if self.process.poll() is not None:
            raise StepFailed("kktreg ended with exit code %d before it showed a window" % self.process.returncode)
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "kktreg":
                return app
        return None

    def close_main_window(self):
        with self.step("closing the main window by its close box"):
            self.x_close(MAIN_TITLE)
            try:
                code = self.process.wait(timeout=STEP_TIMEOUT)
            except subprocess.TimeoutExpired:
                raise StepFailed("kktreg still runs %.0f s after its window was closed" % STEP_TIMEOUT)
            check(code == 0, "closing the main window ended kktreg with exit code %d" % code)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    @contextmanager
    def step(self, name):
        outer = self.current_step
        self.current_step = name
        yield
        self.current_step = outer

    # --- waiting and finding ----------------------------------------------------------------------------

    def wait_for(self, what, probe, timeout=STEP_TIMEOUT):
        deadline = time.monotonic() + timeout
        while True:
            found = probe()
            if found is not None and found is not False:
                return found
            if time.monotonic() > deadline:
                raise StepFailed("not seen within %.0f s: %s" % (timeout, what))
            time.sleep(0.1)

    def windows(self):
        """The program's top-level windows on screen: the main window, dialogs and message boxes."""
        return [w for w in (self.app or []) if w is not None and showing(w)]

    def window(self, title, kind=None):
        for w in self.windows():
            if name_of(w) == title and (kind is None or role(w) == kind):
                return w
        return None

    def wait_window(self, title, kind=None):
        return self.wait_for("window " + title, lambda: self.window(title, kind))

    def wait_closed(self, title):
        self.wait_for("window %s closed" % title, lambda: self.window(title) is None)

    def find(self, within, kind, name=None):
        """The first control on screen of that role (and name): hidden pages keep their controls."""
        for node in descendants(within):
            if role(node) == kind and (name is None or name_of(node) == name) and showing(node):
                return node
        return None

    def find_all(self, within, kind):
        return [n for n in descendants(within) if role(n) == kind and showing(n)]

    def wait_control(self, kind, name, within=None):
        return self.wait_for("%s %r" % (kind, name), lambda: self.find(within or self.main, kind, name))

    # --- acting -----------------------------------------------------------------------------------------

    def press(self, caption, within=None):
        button = self.wait_control("push button", caption, within)
        button.queryAction().doAction(0)

    def edit(self, name, within=None):
        return self.wait_control("text", name, within)

    def type_into(self, name, value, within=None):
        field = self.edit(name, within)
        field.queryEditableText().setTextContents(value)
        self.wait_for("%r in the field %s" % (value, name), lambda: text_of(field) == value)

    def field_text(self, name, within=None):
        return text_of(self.edit(name, within))

    def memo_lines(self, name="Отчет"):
        return text_of(self.wait_control("text", name)).split("\n")

    def report_after(self, caption, name="Отчет"):
        """Presses a report button and waits for the memo to show a new, complete report."""
        before = self.memo_lines(name)
        self.press(caption)
        return self.wait_for("a new report after " + caption,
                             lambda: self._settled(name, before))

    def _settled(self, name, before):
        lines = self.memo_lines(name)
        if lines == before or lines == [""]:
            return None
        time.sleep(0.2)  # a report appears whole, but a slow bus may show it between two reads
        return lines if self.memo_lines(name) == lines else None

    def select_task(self, text):
        tasks = self.wait_control("tree", "Задачи")
        cells = [c for c in tasks if role(c) == "table cell" and c.name == text]
        check(cells, "no task %r in the list" % text)
        cells[0].queryAction().doAction(0)  # selects the row, as a click does

    def message_box(self, title):
        """Waits for a message box and returns its text, the labels it shows."""
        box = self.wait_window(title, "alert")
        return box, [c.name for c in descendants(box) if role(c) == "label" and c.name]

    def answer(self, title, button):
        """Waits for a message box, presses one of its buttons and returns its text."""
        box, text = self.message_box(title)
        self.press(button, box)
        self.wait_for("message box %s closed" % title, lambda: self.window(title, "alert") is None)
        return text

    def expect_no_message_box(self):
        time.sleep(0.5)  # a box, if any, appears within a moment of the press
        boxes = [(w.name, self.texts(w)) for w in self.windows() if role(w) == "alert"]
        check(not boxes, "unexpected message box: %r" % boxes)

    # --- the X side: keys, closing, geometry, pictures --------------------------------------------------

    def x_display(self):
        from Xlib import display as xdisplay
        return xdisplay.Display()

    def x_window(self, d, title):
        """The X windows of the program under test with that title."""
        net_wm_name = d.intern_atom("_NET_WM_NAME")
        net_wm_pid = d.intern_atom("_NET_WM_PID")
        utf8 = d.intern_atom("UTF8_STRING")

        def walk(window):
            prop = window.get_full_property(net_wm_name, utf8)
            pid = window.get_full_property(net_wm_pid, 0)
            if prop and prop.value.decode("utf-8") == title and pid and pid.value[0] == self.process.pid:
                yield window
            for child in window.query_tree().children:
                yield from walk(child)

        return list(walk(d.screen().root))

    def x_close(self, title):
        """Asks a window to close as its title bar's close box does (WM_DELETE_WINDOW)."""
        from Xlib import X, protocol
        d = self.x_display()
        windows = self.x_window(d, title)
        check(windows, "no window titled " + title)
        wm_protocols = d.intern_atom("WM_PROTOCOLS")
        delete = d.intern_atom("WM_DELETE_WINDOW")
        for window in windows:
            window.send_event(protocol.event.ClientMessage(
                window=window, client_type=wm_protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])))
        d.sync()
        d.close()

    def x_focus(self, title):
        """Gives a window the keyboard, as clicking into it does."""
        from Xlib import X
        d = self.x_display()
        windows = self.x_window(d, title)
        check(windows, "no window titled " + title)
        windows[0].set_input_focus(X.RevertToParent, X.CurrentTime)
        d.sync()
        d.close()

    def key(self, keysym_name):
        """Presses and releases one key on the keyboard, into whatever window has the focus."""
        from Xlib import X, XK
        from Xlib.ext import xtest
        d = self.x_display()
        code = d.keysym_to_keycode(XK.string_to_keysym(keysym_name))
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        d.sync()
        d.close()

    def chord(self, *keysym_names):
        """Holds the keys down in order and lets them go in reverse, as Ctrl+A is typed."""
        from Xlib import X, XK
        from Xlib.ext import xtest
        d = self.x_display()
        codes = [d.keysym_to_keycode(XK.string_to_keysym(name)) for name in keysym_names]
        for code in codes:
            xtest.fake_input(d, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(d, X.KeyRelease, code)
        d.sync()
        d.close()

    def x_click(self, node, button=1):
        """Clicks the middle of a control with a mouse button (3 is the right one), through the X server."""
        import pyatspi
        from Xlib import X
        from Xlib.ext import xtest
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        d = self.x_display()
        xtest.fake_input(d, X.MotionNotify, x=extents.x + extents.width // 2, y=extents.y + extents.height // 2)
        xtest.fake_input(d, X.ButtonPress, button)
        xtest.fake_input(d, X.ButtonRelease, button)
        d.sync()
        d.close()

    def cursor_image(self):
        """The pointer's shape as the X server shows it now: its size, hot spot and pixels."""
        d = self.x_display()
        d.xfixes_query_version()
        image = d.xfixes_get_cursor_image(d.screen().root)
        d.close()
        return (image.width, image.height, image.xhot, image.yhot, tuple(image.cursor_image))

    def cursor_at(self, point, what, shows=lambda image: True):
        """Moves the pointer to a point of the screen and waits for the cursor the X server shows there
        to be one that `shows` accepts, as the window under it sets its cursor once the pointer enters."""
        from Xlib import X
        from Xlib.ext import xtest
        d = self.x_display()
        xtest.fake_input(d, X.MotionNotify, x=point[0], y=point[1])
        d.sync()
        d.close()
        time.sleep(0.3)  # the window under the pointer has set its cursor

        def settled():
            image = self.cursor_image()
            return image if shows(image) else None
        return self.wait_for(what, settled)

    def cursor_picture(self, image, name):
        """Writes a cursor image, as cursor_image reads it, as a picture beside the others."""
        folder = os.environ.get("KKT_SCREENSHOTS") or self.out_dir
        os.makedirs(folder, exist_ok=True)
        width, height, pixels = image[0], image[1], image[4]
        # XFixes gives premultiplied ARGB, one 32-bit value a pixel.
        rgba = b"".join(bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, (p >> 24) & 255)) for p in pixels)
        subprocess.run(["convert", "-size", "%dx%d" % (width, height), "-depth", "8", "rgba:-",
                        os.path.join(folder, name + ".png")], input=rgba, check=True, timeout=STEP_TIMEOUT)

    def context_menu_choose_last(self, node, picture=None):
        """Opens a control's context menu with the right mouse button and chooses its last item by keys,
        as a keyboard user would: Qt keeps popup menus off the accessibility tree, so the item cannot be
        pressed from there."""
        self.x_click(node, 3)
        time.sleep(1.0)  # the menu is up and holds the keyboard
        if picture:
            self.picture(picture, None)
        self.key("Up")
        self.key("Return")

    def picture(self, name, title=MAIN_TITLE):
        """Writes a picture of a window for anyone to look at, into the folder of the run's pictures."""
        folder = os.environ.get("KKT_SCREENSHOTS") or self.out_dir
        os.makedirs(folder, exist_ok=True)
        time.sleep(0.3)  # the last change painted
        self.screenshot(os.path.join(folder, name + ".png"), title)

    def screenshot(self, path, title=None):
        """A picture of one top-level window (or of the whole screen), as the operator sees it."""
        target = ["-window", "root"]
        if title is not None:
            d = self.x_display()
            found = self.x_window(d, title)
            d.close()
            if found:
                # With the window manager's frame, when there is one: title bar and borders as seen.
                target = ["-frame", "-window", hex(found[0].id)]
        result = subprocess.run(["import"] + target + [path], stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, timeout=STEP_TIMEOUT)
        check(result.returncode == 0, "screenshot %s: %s" % (path, result.stderr.decode(errors="replace")))

    # --- what is on screen ------------------------------------------------------------------------------

    def texts(self, within):
        lines = []
        for node in descendants(within):
            if not showing(node):
                continue
            kind = role(node)
            if kind in ("text", "password text"):
                try:
                    lines.append("[%s %r] %s" % (kind, node.name, text_of(node)))
                except Exception:
                    lines.append("[%s %r]" % (kind, node.name))
            elif node.name and kind not in ("filler", "panel"):
                lines.append("[%s] %s" % (kind, node.name))
        return lines

    def screen_text(self):
        try:
            parts = []
            for w in self.windows():
                parts.append("== %s %r" % (role(w), w.name))
                parts.extend("   " + line for line in self.texts(w))
            return "\n".join(parts) if parts else "(no window of kktreg on screen)"
        except Exception as error:  # the program may be gone
            return "(screen not readable: %s)" % error


# ---------------------------------------------------------------------------------------------------------
# Report line forms, as the memo shows them.

SEPARATOR = " " + "-" * 42


def centre(node):
    """The middle of a control on the screen."""
    import pyatspi
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def extents_of(node):
    import pyatspi
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x, extents.y, extents.width, extents.height


def value_line(name, value, width=26):
    return " %-*s: %s" % (width, name, value)


def value_of(lines, name, width=26):
    """The value of the first line for that name, or None: the name must stand padded to its width."""
    prefix = " %-*s: " % (width, name)
    for line in lines:
        if line.startswith(prefix):
            return line[len(prefix):]
    return None


def match_report(lines, expected, what, width=26):
    """Checks a report line by line. An expected line is either the exact text, or a (name, value
    pattern) pair for a value line of that width, or a (name, pattern, width) triple. Returns the values."""
    values = {}
    for index, want in enumerate(expected):
        shown = lines[index] if index < len(lines) else "(no line)"
        if isinstance(want, str):
            if shown != want:
                raise StepFailed("%s, line %d:\n  expected %r\n  shown    %r\nwhole report:\n%s"
                                 % (what, index + 1, want, shown, "\n".join(lines)))
            continue
        name, pattern = want[0], want[1]
        prefix = " %-*s: " % (want[2] if len(want) > 2 else width, name)
        value = shown[len(prefix):] if shown.startswith(prefix) else None
        if value is None or not re.fullmatch(pattern, value):
            raise StepFailed("%s, line %d:\n  expected %r followed by a value matching %r\n  shown    %r\n"
                             "whole report:\n%s" % (what, index + 1, prefix, pattern, shown, "\n".join(lines)))
        values.setdefault(name, value)
    if len(lines) != len(expected):
        raise StepFailed("%s: %d lines shown, %d expected; whole report:\n%s"
                         % (what, len(lines), len(expected), "\n".join(lines)))
    return values
