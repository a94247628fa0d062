"""The Connection page: the register's and the fiscal drive's status reports, the simulated register's
settings dialog, and closing the shift."""

import re
import sys

import kktui
from kktui import SEPARATOR, check, check_equal, match_report

DATE = r"\d\d\.\d\d\.\d{4}"
TIME = r"\d\d:\d\d:\d\d"
FLAG = r"\[да\]|\[нет\]"
SETTINGS_TITLE = "Настройки симулятора ККТ"

FLAG_NAMES = [
    "Увеличенная точность количества", "Бумага на выходе из накопителя", "Бумага на входе в накопитель",
    "Денежный ящик открыт", "Крышка корпуса поднята", "Рычаг термоголовки чека опущен",
    "Рычаг термоголовки журнала опущен", "Оптический датчик чека", "Оптический датчик журнала",
    "2 знака после запятой в цене", "Нижний датчик ПД", "Верхний датчик ПД", "Рулон чековой ленты",
    "Рулон контрольной ленты",
]


def ecr_report(mode, serial, last_shift):
    """The register status report of a register with fiscal drive support, in the given mode."""
    return [
        SEPARATOR,
        ("Модель", r".+"),
        SEPARATOR,
        " Режим: ",
        " " + mode,
        SEPARATOR,
        ("Версия ПО", r".+"),
        ("Сборка ПО", r"-?\d+"),
        ("Дата ПО", DATE),
        ("ФН", "Поддерживается"),
        SEPARATOR,
        ("Заводской номер", re.escape(serial)),
        ("Подрежим", r"-?\d+, .+"),
        ("Статус режима", r"-?\d+"),
        ("Номер документа", r"-?\d+"),
        ("Последняя закрытая смена", str(last_shift)),
        ("Дата", DATE),
        ("Время", TIME),
        ("ИНН", r"\d*"),
        SEPARATOR,
        ("Флаги", r"[0-9A-F]{4,}h, \d+"),
        SEPARATOR,
    ] + [(name, FLAG, 40) for name in FLAG_NAMES]


def fn_report(life, bits, drive_number):
    return [
        SEPARATOR,
        ("Состояние фазы жизни ФН", re.escape(life)),
        SEPARATOR,
        ("  Проведена настройка ФН", re.escape(bits[0])),
        ("  Открыт фискальный режим", re.escape(bits[1])),
        ("  Закрыт фискальный режим", re.escape(bits[2])),
        ("  Закончена передача фискальных данных в ОФД", re.escape(bits[3])),
        SEPARATOR,
        ("Текущий документ", r"[0-9A-F]{2,}h, .+"),
        ("Данные документа", r"[0-9A-F]{2,}h, .+"),
        ("Состояние смены", r"0[01]h, Смена (закрыта|открыта)"),
        ("Флаги предупреждения", r"[0-9A-F]{2,}h, \d+"),
        ("Дата и время ФН", DATE + "( " + TIME + ")?"),
        ("Номер ФН", re.escape(drive_number)),
        ("Номер последнего ФД", r"\d+"),
        SEPARATOR,
        ("Версия ПО ФН", r".+"),
        ("Тип ПО ФН", r"0[01]h, (Отладочная|Серийная) версия"),
        SEPARATOR,
        ("Срок действия ФН", DATE + "( " + TIME + ")?"),
        ("Кол-во оставшихся отчетов о перерегистрации", r"-?\d+"),
        ("Выполнено отчетов о перерегистрации", r"-?\d+"),
        ("Номер ФН", re.escape(drive_number)),
    ]


def register_identity(ui):
    """The serial number and the fiscal drive number, as the simulated register's own dialog shows them."""
    ui.press("Настройка свойств...")
    dialog = ui.wait_window(SETTINGS_TITLE)
    labels = [n.name for n in kktui.descendants(dialog) if kktui.role(n) == "label"]
    serial = next((l.split(": ", 1)[1] for l in labels if l.startswith("Заводской номер ККТ: ")), None)
    drive = next((re.match(r"Номер ФН: (\d+),", l).group(1) for l in labels if l.startswith("Номер ФН: ")), None)
    check(serial and drive, "the settings dialog shows no serial or drive number: %r" % labels)
    ui.press("Закрыть", dialog)
    ui.wait_closed(SETTINGS_TITLE)
    return serial, drive


def expect_refusal(ui):
    """The default error display: the application's title, the register's refusal ending in a full stop,
    and a single OK button. Returns the message."""
    box, text = ui.message_box(kktui.APP_TITLE)
    check_equal([b.name for b in ui.find_all(box, "push button")], ["ОК"], "buttons of the error box")
    check(len(text) == 1 and re.fullmatch(r"Ошибка \d+, .+\.", text[0]), "refusal shown as %r" % text)
    ui.press("ОК", box)
    ui.wait_for("error box closed", lambda: ui.window(kktui.APP_TITLE, "alert") is None)
    return text[0]


def status_reports(ui):
    with ui.step("the register's own dialog"):
        serial, drive = register_identity(ui)

    with ui.step("register status of a fresh register"):
        lines = ui.report_after("Запрос состояния ККТ")
        values = match_report(lines, ecr_report("1, Смена закрыта", serial, 0), "register status report")
        flags = re.fullmatch(r"([0-9A-F]+)h, (\d+)", values["Флаги"])
        check_equal(int(flags.group(1), 16), int(flags.group(2)), "flags in hexadecimal and in decimal")

    with ui.step("fiscal drive status of a fresh register: set up, not yet fiscal"):
        lines = ui.report_after("Запрос состояния ФН")
        match_report(lines, fn_report("01h, 1", ["[да]", "[нет]", "[нет]", "[нет]"], drive),
                     "fiscal drive status report")

    with ui.step("a second report replaces the first"):
        again = ui.report_after("Запрос состояния ККТ")
        check_equal(len(again), len(ecr_report("", "", 0)), "lines of the register status report")
        check_equal(ui.report_after("Запрос состояния ФН")[:8], lines[:8], "life phase block shown again")


def open_shift_in_dialog(ui):
    """Presses "Открыть смену" in the simulated register's own dialog; returns the dialog's warning, if any."""
    ui.press("Настройка свойств...")
    dialog = ui.wait_window(SETTINGS_TITLE)
    ui.press("Открыть смену", dialog)

    def outcome():
        for window in ui.windows():
            if kktui.role(window) == "alert":
                return ("refused", window.name, [t[len("[label] "):] for t in ui.texts(window) if t.startswith("[label] ")])
        return ("opened", None, []) if ui.find(dialog, "label", "Смена 1 открыта") else None

    result, title, refusal = ui.wait_for("the shift open, or a refusal", outcome)
    if result == "refused":
        ui.answer(title, "ОК")
    ui.press("Закрыть", dialog)
    ui.wait_closed(SETTINGS_TITLE)
    return refusal


def close_shift(ui):
    import registration

    with ui.step("closing the shift of a fresh register is refused"):
        serial, _ = register_identity(ui)
        lines = ui.report_after("Запрос состояния ФН")
        ui.press("Закрыть смену")
        expect_refusal(ui)
        check_equal(ui.memo_lines(), lines, "the report after the refusal")

    with ui.step("an unregistered register opens no shift"):
        check_equal(open_shift_in_dialog(ui), ["Ошибка 31, ФН не зарегистрирован"], "the register's refusal")
        check_equal(ui.memo_lines(), lines, "the report after the settings dialog")

    with ui.step("registered, the register opens a shift from its dialog"):
        registration.register(ui, serial)
        ui.select_task("01. Подключение")
        check_equal(open_shift_in_dialog(ui), [], "refusal to open a shift")
        lines = ui.report_after("Запрос состояния ККТ")
        match_report(lines, ecr_report("2, Смена открыта", serial, 0), "status with the shift open")

    with ui.step("closing the open shift asks nothing and leaves the report"):
        ui.press("Закрыть смену")
        ui.expect_no_message_box()
        check_equal(ui.memo_lines(), lines, "the report after closing the shift")
        ui.report_after("Запрос состояния ФН")
        lines = ui.report_after("Запрос состояния ККТ")
        match_report(lines, ecr_report("1, Смена закрыта", serial, 1), "status after closing the shift")


def spot_outside(window, dialog):
    """A point of a window that a dialog over it leaves uncovered, away from the window's edges."""
    wx, wy, ww, wh = kktui.extents_of(window)
    dx, dy, dw, dh = kktui.extents_of(dialog)
    for x, y in ((wx + 12, wy + wh - 12), (wx + ww - 12, wy + wh - 12), (wx + 12, wy + wh // 2),
                 (wx + ww - 12, wy + wh // 2), (wx + 12, wy + 12), (wx + ww - 12, wy + 12)):
        if not (dx <= x < dx + dw and dy <= y < dy + dh):
            return x, y
    raise kktui.StepFailed("the dialog covers the whole main window")


def settings_dialog_cursor(ui):
    with ui.step("the cursors before any call"):
        arrow = ui.cursor_at(kktui.centre(ui.wait_control("push button", "Запрос состояния ККТ")),
                             "the cursor over a button")
        # Where the main window stays uncovered by the dialog, wherever the window manager puts it.
        ui.press("Настройка свойств...")
        dialog = ui.wait_window(SETTINGS_TITLE)
        spot = spot_outside(ui.main, dialog)
        ui.press("Закрыть", dialog)
        ui.wait_closed(SETTINGS_TITLE)
        own = ui.cursor_at(spot, "the main window's own cursor")

    with ui.step("the main window waits on the call that shows the dialog, with the wait cursor"):
        ui.press("Настройка свойств...")
        dialog = ui.wait_window(SETTINGS_TITLE)
        wait = ui.cursor_at(spot, "the wait cursor over the waiting main window",
                            lambda image: image not in (arrow, own))

    with ui.step("the dialog shows its own cursors, not the wait cursor"):
        label = next(n for n in kktui.descendants(dialog) if kktui.role(n) == "label" and kktui.showing(n))
        over_dialog = ui.cursor_at(kktui.centre(label), "the arrow over the dialog's text, not the wait cursor",
                                   lambda image: image == arrow)
        ui.cursor_picture(wait, "cursor_over_waiting_main_window")
        ui.cursor_picture(over_dialog, "cursor_over_settings_dialog")
        edit = ui.edit("Номер нового ФН", dialog)
        ui.cursor_at(kktui.centre(edit), "the text cursor over the dialog's edit",
                     lambda image: image not in (arrow, wait))
        ui.picture("settings_dialog_over_waiting_window", None)

    with ui.step("typing into the dialog's edit"):
        ui.x_click(edit)
        ui.chord("Control_L", "a")  # over the number the dialog suggests
        for digit in "9999078900001234":
            ui.key(digit)
        ui.wait_for("the number typed", lambda: kktui.text_of(edit) == "9999078900001234")

    with ui.step("the dialog closed, the main window has its cursor and takes input again"):
        ui.press("Закрыть", dialog)
        ui.wait_closed(SETTINGS_TITLE)
        ui.cursor_at(spot, "the main window's own cursor back", lambda image: image == own)
        lines = ui.report_after("Запрос состояния ККТ")
        check_equal(len(lines), len(ecr_report("", "", 0)), "lines of the register status report")


def save_report_through_dialog(ui, file_name, replace=False):
    """Chooses "Сохранить отчет..." in the memo's context menu and saves under the name in Qt's own save
    dialog, answering its question about replacing a file when asked. Returns the dialog's title."""
    # "Сохранить отчет..." is the menu's last item, after "Копировать" and "Выделить всё"
    ui.context_menu_choose_last(ui.wait_control("text", "Отчет"), picture="report_menu")
    dialog = ui.wait_for("the save dialog", lambda: next(
        (w for w in ui.windows() if kktui.role(w) == "dialog" and kktui.name_of(w) != kktui.MAIN_TITLE), None))
    title = dialog.name
    name_field = ui.wait_for("the file name field", lambda: next(
        (f for f in ui.find_all(dialog, "text") if "файла" in (kktui.name_of(f) or "")), None))
    name_field.queryEditableText().setTextContents(file_name)
    ui.wait_for("the file name typed", lambda: kktui.text_of(name_field) == file_name)
    ui.picture("report_save_dialog", title)
    ui.press("Сохранить", dialog)
    if replace:
        box, text = ui.message_box(title)
        check(any(file_name in line for line in text), "the question about replacing names no file: %r" % text)
        ui.press("Да", box)
    ui.wait_closed(title)
    return title


def save_report(ui):
    import os
    path = os.path.join(ui.out_dir, "status.txt")
    if os.path.exists(path):
        os.remove(path)

    def saved_lines():
        if not os.path.exists(path):
            return None
        with open(path, "rb") as saved:
            return saved.read().decode("utf-8").split("\n")

    with ui.step("the register status report saved from the memo's menu, the suffix added by the dialog"):
        lines = ui.report_after("Запрос состояния ККТ")
        save_report_through_dialog(ui, "status")
        ui.expect_no_message_box()
        # each line ends in a line end, so the text after the last one is empty
        check_equal(ui.wait_for("the file saved", saved_lines), lines + [""], "lines of the saved file")
        check_equal(ui.memo_lines(), lines, "the memo after saving")

    with ui.step("the fiscal drive report saved over it, after the dialog's question"):
        lines = ui.report_after("Запрос состояния ФН")
        save_report_through_dialog(ui, "status.txt", replace=True)
        ui.expect_no_message_box()
        ui.wait_for("the file replaced", lambda: saved_lines() == lines + [""])
        check_equal(sorted(f for f in os.listdir(ui.out_dir) if f.startswith("status")), ["status.txt"],
                    "files beside the report")


SCENARIOS = {
    "status_reports": status_reports,
    "close_shift": close_shift,
    "save_report": save_report,
    "settings_dialog_cursor": settings_dialog_cursor,
}

if __name__ == "__main__":
    sys.exit(kktui.main(SCENARIOS))
