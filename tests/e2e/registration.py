"""The Registration page and its RNM dialog through a register's whole life: an RNM made from the
register's own serial number, registration, results, re-registration, closing the fiscal mode, and the
fiscal drive report that shows it closed; the questions, the INN check and the register's refusals."""

import re
import sys

import connection
import kktui
import ofd_settings
from kktui import SEPARATOR, check, check_equal, match_report

RNM_TITLE = "Сформировать РНМ"
INN = "1234567894"  # valid: its first nine digits weighted 2, 4, 10, 3, 5, 9, 4, 6, 8 sum to 279, 279 mod 11 = 4
UNSIGNED = r"\d+"
WIDTH = 28


def crc16_ccitt_false(text):
    """CRC-16 with polynomial 0x1021 and start value 0xFFFF over the low byte of each UTF-16 unit."""
    register = 0xFFFF
    for unit in text.encode("utf-16-le")[::2]:
        register ^= unit << 8
        for _ in range(8):
            register = ((register << 1) ^ 0x1021) if register & 0x8000 else register << 1
            register &= 0xFFFF
    return register


assert crc16_ccitt_false("123456789") == 0x29B1  # the published check value of this CRC


def expected_rnm(number, inn, serial):
    joined = number.rjust(10, "0")[:10] + inn.rjust(12, "0")[:12] + serial.rjust(20, "0")[:20]
    return number.rjust(10, "0")[:10] + str(crc16_ccitt_false(joined)).rjust(6, "0")


def open_page(ui):
    ui.select_task("03. Регистрация ККТ")
    ui.wait_control("push button", "Итоги регистрации")


def memo(ui):
    return ui.memo_lines()


def make_rnm_in_dialog(ui, number, serial):
    """Opens the RNM dialog, generates an RNM from the register number typed and the serial number read
    from the register, takes it over with "ОК" and returns it."""
    ui.press("Сформировать...")
    dialog = ui.wait_window(RNM_TITLE)
    check_equal(ui.field_text("ИНН(макс. 12 симв.):", dialog), ui.field_text("ИНН:"), "INN handed to the dialog")
    ui.type_into("Номер ККТ(макс. 10 симв.):", number, dialog)
    ui.press("Прочитать", dialog)
    ui.wait_for("the serial number read from the register",
                lambda: ui.field_text("Зав. номер ККТ(макс. 20 симв.):", dialog) == serial)
    ui.press("Сформировать РНМ", dialog)
    rnm = expected_rnm(number, ui.field_text("ИНН(макс. 12 симв.):", dialog), serial)
    ui.wait_for("RNM %s in the dialog" % rnm, lambda: ui.field_text("РНМ:", dialog) == rnm)
    return dialog, rnm


def tick(ui, caption):
    box = ui.wait_control("check box", caption)
    box.queryAction().doAction(0)


def choose_reason(ui, position):
    """Picks the item at that position (from 1) of the reason list with the keyboard, as a hand does:
    Tab from the last work mode box into the list, Home to its first item, Down one item on."""
    box = ui.wait_control("combo box", "Код причины перерегистрации:")
    ui.x_focus(kktui.MAIN_TITLE)
    ui.wait_control("check box", "Применение банк. агентами (субагентами)").queryComponent().grabFocus()
    ui.key("Tab")
    ui.wait_for("the reason list focused", lambda: kktui.has_state(box, __import__("pyatspi").STATE_FOCUSED))
    ui.key("Home")
    for _ in range(position - 1):
        ui.key("Down")


def confirm(ui, question, answer="ОК"):
    """The confirmation box: "Внимание", the question, OK and Cancel; presses the answer."""
    box, text = ui.message_box("Внимание")
    check_equal(text, [question], "question")
    check_equal([b.name for b in ui.find_all(box, "push button")], ["ОК", "Отмена"], "buttons of the question")
    ui.press(answer, box)
    ui.wait_for("question closed", lambda: ui.window("Внимание", "alert") is None)


def registration_report(title):
    return [title, SEPARATOR, ("Номер ФД", UNSIGNED, WIDTH), ("Фискальный признак", UNSIGNED, WIDTH)]


def results_report(inn, rnm, tax, mode, reason, document, sign):
    return [
        " Итоги регистрации",
        SEPARATOR,
        ("ИНН", re.escape(inn), WIDTH),
        ("Рег. номер ККТ", re.escape(rnm), WIDTH),
        ("Код Сист. налогообложения", str(tax), WIDTH),
        ("Режим работы", str(mode), WIDTH),
        ("Дата", connection.DATE, WIDTH),
        ("Время", connection.TIME, WIDTH),
        ("Код причины перерегистрации", str(reason), WIDTH),
        ("Номер ФД", document, WIDTH),
        ("Фискальный признак", sign, WIDTH),
    ]


def register(ui, serial):
    """Registers a fresh register with INN 1234567894, register number 1234, the RNM made from its own serial
    number, taxation ОСН + УСН доход (3) and encryption (1), after writing the OFD settings it needs to work
    online. Returns the RNM and the registration report."""
    ofd_settings.write_values(ui)
    open_page(ui)
    ui.type_into("ИНН:", INN)
    dialog, rnm = make_rnm_in_dialog(ui, "1234", serial)
    ui.press("ОК", dialog)
    ui.wait_closed(RNM_TITLE)
    check_equal(ui.field_text("РНМ:"), rnm, "RNM taken over by the page")
    tick(ui, "ОСН")
    tick(ui, "УСН доход")
    tick(ui, "Шифрование")
    ui.wait_for("tax code 3 and work mode 1",
                lambda: ui.field_text("Код системы налогообложения:") == "3" and ui.field_text("Режим работы:") == "1")
    ui.press("Регистрация ККТ")
    confirm(ui, "Произвести регистрацию ККТ?")
    lines = ui.wait_for("registration report", lambda: memo(ui) if memo(ui)[0] == "Регистрация ККТ" else None)
    values = match_report(lines, registration_report("Регистрация ККТ"), "registration report")
    return rnm, values


def register_life(ui):
    with ui.step("the register's own serial and drive numbers"):
        serial, drive = connection.register_identity(ui)

    with ui.step("the RNM dialog with the register number 1234 and the serial number 12345678 typed"):
        open_page(ui)
        ui.type_into("ИНН:", INN)
        ui.press("Сформировать...")
        dialog = ui.wait_window(RNM_TITLE)
        ui.type_into("Номер ККТ(макс. 10 симв.):", "1234", dialog)
        ui.type_into("Зав. номер ККТ(макс. 20 симв.):", "12345678", dialog)
        ui.press("Сформировать РНМ", dialog)
        ui.wait_for("RNM 0000001234057849", lambda: ui.field_text("РНМ:", dialog) == "0000001234057849")
        ui.press("Отмена", dialog)
        ui.wait_closed(RNM_TITLE)
        check_equal(ui.field_text("РНМ:"), "", "RNM field after the dialog was cancelled")

    with ui.step("registration with the RNM made from the register's serial number"):
        rnm, registered = register(ui, serial)

    with ui.step("registration results"):
        lines = ui.report_after("Итоги регистрации")
        match_report(lines, results_report(INN, rnm, 3, 1, 0, re.escape(registered["Номер ФД"]),
                                           re.escape(registered["Фискальный признак"])), "results after registration")

    with ui.step("re-registration for a change of settings (reason 4), now also for services"):
        choose_reason(ui, 4)  # "4. Изменение настроек ККТ"
        tick(ui, "Применение в сфере услуг")
        ui.wait_for("work mode 9", lambda: ui.field_text("Режим работы:") == "9")
        ui.press("Перерегистрация ККТ")
        confirm(ui, "Произвести перерегистрацию ККТ?")
        lines = ui.wait_for("re-registration report",
                            lambda: memo(ui) if memo(ui)[0] == "Перерегистрация ККТ" else None)
        again = match_report(lines, registration_report("Перерегистрация ККТ"), "re-registration report")
        check(int(again["Номер ФД"]) > int(registered["Номер ФД"]), "document number did not grow: %r" % lines)
        lines = ui.report_after("Итоги регистрации")
        match_report(lines, results_report(INN, rnm, 3, 9, 4, re.escape(again["Номер ФД"]),
                                           re.escape(again["Фискальный признак"])), "results after re-registration")

    with ui.step("closing the fiscal mode"):
        ui.press("Закрыть фискальный режим")
        confirm(ui, "Произвести закрытие фискального режима?")
        lines = ui.wait_for("close report",
                            lambda: memo(ui) if memo(ui)[0] == "Закрытие фискального режима" else None)
        closed = match_report(lines, ["Закрытие фискального режима", SEPARATOR,
                                      ("Номер фискального документа", UNSIGNED, WIDTH),
                                      ("Фискальный признак", UNSIGNED, WIDTH)], "close report")
        check(int(closed["Номер фискального документа"]) > int(again["Номер ФД"]),
              "closing document number did not grow: %r" % lines)

    with ui.step("the fiscal drive report shows the fiscal mode closed"):
        ui.select_task("01. Подключение")
        lines = ui.report_after("Запрос состояния ФН")
        # Closed, and the documents still wait for the OFD's receipts, so the transfer is not finished.
        values = match_report(lines, connection.fn_report("07h, 7", ["[да]", "[да]", "[да]", "[нет]"], drive),
                              "fiscal drive report after closing")
        check_equal(values["Номер последнего ФД"], closed["Номер фискального документа"], "last fiscal document")


def invalid_inn(ui):
    with ui.step("an INN whose check digit is wrong (1234567890) is refused before any question"):
        open_page(ui)
        ui.type_into("ИНН:", "1234567890")
        for button in ("Регистрация ККТ", "Перерегистрация ККТ"):
            ui.press(button)
            box, text = ui.message_box("Внимание")
            check_equal(text, ["Введен некорректный ИНН"], "message after " + button)
            check_equal([b.name for b in ui.find_all(box, "push button")], ["ОК"], "buttons of the INN box")
            ui.answer("Внимание", "ОК")
            check_equal(memo(ui), [""], "the memo after the refused INN")

    with ui.step("an INN of ten characters with a letter is a conversion error in the default display"):
        ui.type_into("ИНН:", "12345678Ж4")
        ui.press("Регистрация ККТ")
        box, text = ui.message_box(kktui.APP_TITLE)
        check_equal(text, ["'Ж' is not a valid integer value."], "conversion error")
        ui.answer(kktui.APP_TITLE, "ОК")

    with ui.step("nothing reached the register: it is still not registered"):
        ui.press("Итоги регистрации")
        connection.expect_refusal(ui)
        check_equal(memo(ui), [""], "the memo after the refused results")


def enter_answers_cancel(ui):
    with ui.step("Enter on the registration question answers Cancel"):
        open_page(ui)
        ui.type_into("ИНН:", INN)
        ui.press("Регистрация ККТ")
        ui.message_box("Внимание")
        ui.key("Return")
        ui.wait_for("question closed by Enter", lambda: ui.window("Внимание", "alert") is None)
        ui.expect_no_message_box()
        check_equal(memo(ui), [""], "the memo after Enter")

    with ui.step("Enter on the closing question answers Cancel"):
        ui.press("Закрыть фискальный режим")
        ui.message_box("Внимание")
        ui.key("Return")
        ui.wait_for("question closed by Enter", lambda: ui.window("Внимание", "alert") is None)
        ui.expect_no_message_box()

    with ui.step("the register was asked nothing: still in setup, its results refused"):
        ui.press("Итоги регистрации")
        message = connection.expect_refusal(ui)
        check_equal(memo(ui), [""], "the memo after the refused results (%s)" % message)
        ui.select_task("01. Подключение")
        lines = ui.report_after("Запрос состояния ФН")
        check_equal(lines[1], kktui.value_line("Состояние фазы жизни ФН", "01h, 1"), "life phase")


SCENARIOS = {
    "register_life": register_life,
    "invalid_inn": invalid_inn,
    "enter_answers_cancel": enter_answers_cancel,
}

if __name__ == "__main__":
    sys.exit(kktui.main(SCENARIOS))
