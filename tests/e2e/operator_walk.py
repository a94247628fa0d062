"""An operator's walk through kktreg: the real program in a real window, driven through the
accessibility bus. Usage: operator_walk.py <path to kktreg>. Exits non-zero on the first step that
does not show what the operator should see."""

import os
import shutil
import subprocess
import sys
import time

import pyatspi
from Xlib import X, display, protocol


class WalkFailed(Exception):
    pass


def wait_for(what, find, timeout=15.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    raise WalkFailed("not seen within %.0f s: %s" % (timeout, what))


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


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(node, role, name=None):
    """The first control of that role and name that is on screen (hidden pages keep theirs)."""
    for child in descendants(node):
        if child.getRoleName() == role and (name is None or child.name == name) and showing(child):
            return child
    return None


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "kktreg":
            return app
    return None


def press(app, caption):
    button = wait_for("button " + caption, lambda: find(app, "push button", caption))
    button.queryAction().doAction(0)


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


def memo_lines(app):
    # The report memo is the only multi-line text of the page shown.
    memo = wait_for("report memo", lambda: find(app, "text"))
    return text_of(memo).split("\n")


def report_after(app, caption):
    """Presses a report button and waits for the memo to show a new report."""
    before = memo_lines(app)
    press(app, caption)
    return wait_for("report of " + caption,
                    lambda: (lambda now: now if now != before and now != [""] else None)(memo_lines(app)))


def alert(app):
    return find(app, "alert")


def dismiss_alert(app):
    box = wait_for("message box", lambda: alert(app))
    message = [c.name for c in descendants(box) if c.getRoleName() == "label"]
    press(box, "ОК")
    wait_for("message box closed", lambda: None if alert(app) else True)
    return message


def select_task(tasks, text):
    cell = next(c for c in tasks if c.getRoleName() == "table cell" and c.name == text)
    cell.queryAction().doAction(0)  # "Toggle" selects the row


def check(condition, message):
    if not condition:
        raise WalkFailed(message)


def walk(app):
    tasks = wait_for("task list", lambda: find(app, "tree"))
    items = [c.name for c in tasks if c.getRoleName() == "table cell"]
    check(items == ["01. Подключение", "02. Настройки ОФД", "03. Регистрация ККТ"], "task list: %r" % items)

    lines = report_after(app, "Запрос состояния ККТ")
    check(lines[0] == " " + "-" * 42, "status report starts with a separator: %r" % lines[:2])
    check(lines[1].startswith(" Модель                    : "), "model line: %r" % lines[1])
    check(" Режим: " in lines, "mode line missing: %r" % lines)
    check(alert(app) is None, "status report showed an error")

    lines = report_after(app, "Запрос состояния ФН")
    check(lines[1].startswith(" Состояние фазы жизни ФН   : "), "life phase line: %r" % lines[:3])
    check(lines[-1].startswith(" Номер ФН                  : "), "last line: %r" % lines[-1])

    # A fresh register has no open shift, so closing it is refused by the register, and the report stays.
    press(app, "Закрыть смену")
    message = dismiss_alert(app)
    check(any(m.startswith("Ошибка ") for m in message), "refusal message: %r" % message)
    check(memo_lines(app) == lines, "closing the shift changed the report")

    # A register opens no shift before its registration: the simulated register's settings dialog says
    # so in a warning, and the status still shows the shift closed. (Closing an open shift from the page
    # is walked against the simulated register in tests/connection.)
    press(app, "Настройка свойств...")
    dialog = wait_for("settings dialog", lambda: find(app, "dialog", "Настройки симулятора ККТ"))
    press(dialog, "Открыть смену")
    message = dismiss_alert(app)
    check("Ошибка 31, ФН не зарегистрирован" in message, "refusal to open a shift: %r" % message)
    press(dialog, "Закрыть")
    wait_for("settings dialog closed", lambda: None if find(app, "dialog") else True)
    lines = report_after(app, "Запрос состояния ККТ")  # the memo holds the drive report until now
    check(lines[lines.index(" Режим: ") + 1].startswith(" 1, "), "mode of an unregistered register: %r" % lines)
    check(" Последняя закрытая смена  : 0" in lines, "closed shift number: %r" % lines)

    select_task(tasks, "03. Регистрация ККТ")
    wait_for("registration page", lambda: None if find(app, "push button", "Запрос состояния ККТ") else True)
    select_task(tasks, "01. Подключение")
    wait_for("connection page again", lambda: find(app, "push button", "Запрос состояния ККТ"))
    check(memo_lines(app) == lines, "the report changed while another page was shown")


def close_by_title(title):
    """Asks the window to close as its title bar's close box does (WM_DELETE_WINDOW)."""
    d = display.Display()
    wm_protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    net_wm_name = d.intern_atom("_NET_WM_NAME")
    utf8 = d.intern_atom("UTF8_STRING")

    def name_of(window):
        prop = window.get_full_property(net_wm_name, utf8)
        return prop.value.decode("utf-8") if prop else None

    windows = [w for w in d.screen().root.query_tree().children if name_of(w) == title]
    if not windows:
        raise WalkFailed("no top-level window titled " + title)
    for window in windows:
        event = protocol.event.ClientMessage(
            window=window, client_type=wm_protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
    d.flush()


def main():
    program = sys.argv[1]
    data = os.environ.get("XDG_DATA_HOME")
    if data:
        shutil.rmtree(data, ignore_errors=True)  # a factory-fresh simulated register
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    process = subprocess.Popen([program], env=env)
    try:
        app = wait_for("kktreg on the accessibility bus", application)
        walk(app)
        close_by_title("Регистрация ККТ")
        code = process.wait(timeout=15)
        check(code == 0, "closing the main window ended the program with exit code %d" % code)
    except (WalkFailed, subprocess.TimeoutExpired) as failure:
        print("FAILED:", failure)
        return 1
    finally:
        if process.poll() is None:
            process.terminate()
            process.wait(timeout=10)
    print("operator walk: every step showed what it should")
    return 0


if __name__ == "__main__":
    sys.exit(main())
