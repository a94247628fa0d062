"""Pictures of the three pages, each after an action that fills it, and of the RNM dialog, written on
every run so that anyone can look at them."""

import sys

import connection
import kktui
import registration


def pages_and_dialog(ui):
    with ui.step("the Connection page after the register status report"):
        serial, _ = connection.register_identity(ui)
        ui.report_after("Запрос состояния ККТ")
        ui.picture("connection")

    with ui.step("the OFD settings page after reading the register"):
        ui.select_task("02. Настройки ОФД")
        ui.press("Прочитать настройки из ККТ")
        ui.wait_for("the serial number read", lambda: ui.field_text("Зав. номер ККТ") == serial)
        ui.picture("ofd_settings")

    with ui.step("the RNM dialog with an RNM made from the register's serial number"):
        registration.open_page(ui)
        ui.type_into("ИНН:", registration.INN)
        dialog, _ = registration.make_rnm_in_dialog(ui, "1234", serial)
        ui.picture("rnm_dialog", registration.RNM_TITLE)
        ui.press("Отмена", dialog)
        ui.wait_closed(registration.RNM_TITLE)

    with ui.step("the Registration page after registering and the results"):
        registration.register(ui, serial)
        ui.report_after("Итоги регистрации")
        ui.picture("registration")


SCENARIOS = {"pages_and_dialog": pages_and_dialog}

if __name__ == "__main__":
    sys.exit(kktui.main(SCENARIOS))
