"""The main window as an operator meets it: the task list, switching pages, the smallest size, and where
the window stands on the desktop."""

import sys
import time

import kktui
from kktui import check, check_equal

TASKS = ["01. Подключение", "02. Настройки ОФД", "03. Регистрация ККТ"]

# A button that only the page of each task shows: the page on screen is the one whose button is showing.
PAGE_MARK = {
    "01. Подключение": "Запрос состояния ККТ",
    "02. Настройки ОФД": "Прочитать настройки из ККТ",
    "03. Регистрация ККТ": "Итоги регистрации",
}


def page_shown(ui):
    shown = [task for task, button in PAGE_MARK.items() if ui.find(ui.main, "push button", button)]
    return shown[0] if len(shown) == 1 else None


def wait_page(ui, task):
    ui.wait_for("page of %s, and no other, on screen" % task, lambda: page_shown(ui) == task)


def task_list(ui):
    with ui.step("the task list at first show"):
        tasks = ui.wait_control("tree", "Задачи")
        check_equal([c.name for c in tasks if kktui.role(c) == "table cell"], TASKS, "task list")
        check_equal([c.name for c in tasks if kktui.role(c) == "table cell" and kktui.selected(c)],
                    [TASKS[0]], "selected task")
        wait_page(ui, TASKS[0])

    with ui.step("a report on the Connection page"):
        report = ui.report_after("Запрос состояния ККТ")

    with ui.step("selecting each task shows its page"):
        for task in (TASKS[2], TASKS[1], TASKS[0]):
            ui.select_task(task)
            wait_page(ui, task)
        check_equal(ui.memo_lines(), report, "the report after showing the other pages")

    with ui.step("the arrow keys move through the tasks as clicks do"):
        ui.x_focus(kktui.MAIN_TITLE)
        tasks.queryComponent().grabFocus()
        ui.key("Down")
        wait_page(ui, TASKS[1])
        ui.key("Down")
        wait_page(ui, TASKS[2])
        ui.key("Up")
        ui.key("Up")
        wait_page(ui, TASKS[0])


def normal_hints(ui):
    d = ui._x()
    window = ui.x_window(d, kktui.MAIN_TITLE)[0]
    hints = window.get_wm_normal_hints()
    geometry = window.get_geometry()
    d.close()
    return hints, (geometry.width, geometry.height)


def extents(node):
    box = node.queryComponent().getExtents(0)  # screen coordinates
    return box.x, box.y, box.width, box.height


def ask_size(ui, width, height):
    """Asks the window manager for a new client size, as dragging the window's corner does."""
    from Xlib import X, protocol
    d = ui._x()
    window = ui.x_window(d, kktui.MAIN_TITLE)[0]
    moveresize = d.intern_atom("_NET_MOVERESIZE_WINDOW")
    flags = (2 << 12) | (1 << 10) | (1 << 11) | 10  # from the user; width and height; static gravity
    d.screen().root.send_event(
        protocol.event.ClientMessage(window=window, client_type=moveresize, data=(32, [flags, 0, 0, width, height])),
        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    d.sync()
    d.close()


def smallest_size(ui):
    with ui.step("the smallest size the window asks for is its size with the three pages"):
        hints, size = normal_hints(ui)
        check_equal((hints.min_width, hints.min_height), size, "smallest size the window asks for")
        # The largest page, Registration, is 687 wide and 509 high; the list is 197 wide with 4 pixels
        # before it and 6 between it and the site; the site stands 7 pixels from the top and 8 from the bottom.
        check(size[0] >= 4 + 197 + 6 + 687 and size[1] >= 7 + 509 + 8,
              "window %r smaller than the largest page" % (size,))

    with ui.step("enlarging the window enlarges the list's height, the site and the page"):
        list_before = extents(ui.wait_control("tree", "Задачи"))
        memo_before = extents(ui.wait_control("text", "Отчет"))
        ask_size(ui, size[0] + 100, size[1] + 80)
        ui.wait_for("window enlarged by 100 x 80", lambda: normal_hints(ui)[1] == (size[0] + 100, size[1] + 80))
        ui.wait_for("list 80 pixels higher",
                    lambda: extents(ui.find(ui.main, "tree", "Задачи"))[3] == list_before[3] + 80)
        check_equal(extents(ui.find(ui.main, "tree", "Задачи"))[2], list_before[2], "the list's width")
        ui.wait_for("memo 100 x 80 larger", lambda: extents(ui.find(ui.main, "text", "Отчет"))[2:]
                    == (memo_before[2] + 100, memo_before[3] + 80))

    with ui.step("a page hidden during a resize has the site's size when shown"):
        ui.select_task(TASKS[2])
        wait_page(ui, TASKS[2])
        ask_size(ui, size[0] + 50, size[1] + 40)
        ui.wait_for("window at 50 x 40 above its smallest size",
                    lambda: normal_hints(ui)[1] == (size[0] + 50, size[1] + 40))
        ui.select_task(TASKS[0])
        wait_page(ui, TASKS[0])
        ui.wait_for("memo 50 x 40 larger", lambda: extents(ui.find(ui.main, "text", "Отчет"))[2:]
                    == (memo_before[2] + 50, memo_before[3] + 40))

    with ui.step("the window cannot be made smaller than its size with the three pages"):
        ask_size(ui, 400, 300)
        ui.wait_for("window back at its smallest size %r" % (size,), lambda: normal_hints(ui)[1] == size)
        time.sleep(0.3)
        check_equal(normal_hints(ui)[1], size, "window size after asking for 400 x 300")
        check_equal(extents(ui.find(ui.main, "text", "Отчет"))[2:], memo_before[2:], "the memo's size")


def frame_and_screen(ui):
    """The window's outer rectangle (frame included) as the X server sees it, and the screen's size."""
    d = ui._x()
    client = ui.x_window(d, kktui.MAIN_TITLE)[0]
    root = d.screen().root
    frame = client
    while True:
        parent = frame.query_tree().parent
        if parent.id == root.id:
            break
        frame = parent
    g = frame.get_geometry()
    at = frame.translate_coords(root, 0, 0)
    outer = (-at.x, -at.y, g.width + 2 * g.border_width, g.height + 2 * g.border_width)
    screen = (d.screen().width_in_pixels, d.screen().height_in_pixels)
    has_frame = frame.id != client.id
    d.close()
    return outer, screen, has_frame


def centre_of(rect):
    x, y, w, h = rect
    return x + w / 2, y + h / 2


def centred_by_frame(ui):
    with ui.step("the framed window stands in the middle of the desktop"):
        def settled():
            outer, screen, has_frame = frame_and_screen(ui)
            return (outer, screen) if has_frame else None
        outer, screen = ui.wait_for("the window manager's frame around the main window", settled)
        time.sleep(0.5)  # the program may still correct its place once it sees its frame
        outer, screen, _ = frame_and_screen(ui)
        cx, cy = centre_of(outer)
        check(abs(cx - screen[0] / 2) <= 1 and abs(cy - screen[1] / 2) <= 1,
              "frame %r has its centre at (%.1f, %.1f), the screen's is at (%.1f, %.1f)"
              % (outer, cx, cy, screen[0] / 2, screen[1] / 2))

    with ui.step("moved by the operator, the window stays where it was put when shown again"):
        from Xlib import X, protocol
        d = ui._x()
        window = ui.x_window(d, kktui.MAIN_TITLE)[0]
        root = d.screen().root
        moveresize = d.intern_atom("_NET_MOVERESIZE_WINDOW")
        root.send_event(protocol.event.ClientMessage(
            window=window, client_type=moveresize, data=(32, [(2 << 12) | (1 << 8) | (1 << 9) | 1, 40, 30, 0, 0])),
            event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.sync()
        ui.wait_for("window moved to 40, 30", lambda: frame_and_screen(ui)[0][:2] == (40, 30))
        # Minimise and restore: the system shows the window again.
        change_state = d.intern_atom("WM_CHANGE_STATE")
        root.send_event(protocol.event.ClientMessage(window=window, client_type=change_state, data=(32, [3, 0, 0, 0, 0])),
                        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.sync()
        ui.wait_for("window minimised", lambda: ui.window(kktui.MAIN_TITLE) is None)
        active = d.intern_atom("_NET_ACTIVE_WINDOW")
        root.send_event(protocol.event.ClientMessage(window=window, client_type=active, data=(32, [2, 0, 0, 0, 0])),
                        event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.sync()
        d.close()
        ui.wait_for("window shown again", lambda: ui.window(kktui.MAIN_TITLE))
        time.sleep(0.5)
        check_equal(frame_and_screen(ui)[0][:2], (40, 30), "frame position after minimising and restoring")


SCENARIOS = {
    "task_list": task_list,
    "smallest_size": smallest_size,
    "centred_by_frame": centred_by_frame,
}

if __name__ == "__main__":
    sys.exit(kktui.main(SCENARIOS, window_manager={"smallest_size", "centred_by_frame"}))
