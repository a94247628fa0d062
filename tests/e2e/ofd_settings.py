"""The OFD settings page: the register's fields read, changed, written and read back; a template saved
through the real save dialog, loaded back through the real open dialog; a broken template."""

import os
import sys

import connection
import kktui
from kktui import check, check_equal

# The ten editable fields by their captions, with made-up values; the name and the address hold
# characters that XML reserves and Cyrillic letters.
VALUES = [
    ("Сервер ОФД (URL):", "OFDServer", "10.0.0.1"),
    ("Порт сервера ОФД:", "OFDPort", "900"),
    ("Тамймаут чтения:", "OFDTimeout", "60"),
    ("Пользователь:", "User", "Магазин"),
    ("Оператор:", "Operator", "Оператор 1"),
    ("Адрес:", "Address", "ул. Центральная 1 <корп. 2>"),
    ("Имя ОФД:", "OFDName", "ОФД & Ко"),
    ("URL ОФД:", "OFDUrl", "ofd-site"),
    ("ИНН ОФД:", "INNOFD", "7704211201"),
    ("URL налог. органа:", "TaxOfficeURL", "tax-site"),
]
READ_ONLY = ["Зав. номер ККТ", "ИНН:", "РНМ:", "Зав. номер ФН:"]


def open_page(ui):
    ui.select_task("02. Настройки ОФД")
    ui.wait_control("push button", "Прочитать настройки из ККТ")


def texts(ui, captions):
    return [ui.field_text(caption) for caption in captions]


def editable(ui):
    return texts(ui, [caption for caption, _, _ in VALUES])


def fill(ui, values):
    for (caption, _, _), value in zip(VALUES, values):
        ui.type_into(caption, value)


def read_from_register(ui, serial):
    ui.press("Прочитать настройки из ККТ")
    ui.wait_for("the serial number read", lambda: ui.field_text("Зав. номер ККТ") == serial)


def file_dialog(ui, button, path):
    """Presses a template button and answers the system's file dialog by typing the path into its file
    name field and pressing its accept button, as a hand would."""
    before = {id(w) for w in ui.windows()}
    ui.press(button)
    dialog = ui.wait_for("file dialog after " + button,
                         lambda: next((w for w in ui.windows() if kktui.role(w) == "dialog"), None))
    field = ui.wait_control("text", "Имя файла:", dialog)
    field.queryEditableText().setTextContents(path)
    ui.wait_for("path typed", lambda: kktui.text_of(field) == path)
    ui.key("Return")
    ui.wait_for("file dialog closed", lambda: not any(kktui.role(w) == "dialog" for w in ui.windows()))
    del before


def write_values(ui):
    """Writes the ten made-up values to the register, as an engineer does before registering it."""
    open_page(ui)
    fill(ui, [value for _, _, value in VALUES])
    ui.press("Записать настройки  в ККТ")
    box, text = ui.message_box(kktui.APP_TITLE)
    check_equal(text, ["Настройки успешно записаны!"], "success message")
    check_equal([b.name for b in ui.find_all(box, "push button")], ["ОК"], "buttons of the success box")
    ui.answer(kktui.APP_TITLE, "ОК")


def read_write_read(ui):
    with ui.step("reading a fresh register"):
        serial, _ = connection.register_identity(ui)
        open_page(ui)
        read_from_register(ui, serial)
        check_equal(ui.field_text("Зав. номер ФН:") != "", True, "drive number read")

    with ui.step("writing ten changed values"):
        write_values(ui)

    with ui.step("the values read back from the register"):
        fill(ui, [""] * len(VALUES))
        read_from_register(ui, serial)
        check_equal(editable(ui), [value for _, _, value in VALUES], "values read back")

    with ui.step("a port that is no number stops the writing with the conversion error, before any write"):
        ui.type_into("Сервер ОФД (URL):", "10.0.0.2")
        ui.type_into("Порт сервера ОФД:", "abc")
        ui.press("Записать настройки  в ККТ")
        box, text = ui.message_box(kktui.APP_TITLE)
        check_equal(text, ["'abc' is not a valid integer value."], "conversion error")
        ui.answer(kktui.APP_TITLE, "ОК")
        read_from_register(ui, serial)
        check_equal(editable(ui)[:2], ["10.0.0.1", "900"], "server and port in the register")


def expected_template():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<OFDParams>"]
    for _, element, value in VALUES:
        escaped = value.replace("&", "&amp;").replace("<", "&lt;")
        lines.append("  <%s>%s</%s>" % (element, escaped, element))
    return lines + ["</OFDParams>"]


def template_round_trip(ui):
    path = os.path.join(ui.out_dir, "template.xml")
    if os.path.exists(path):
        os.remove(path)

    with ui.step("saving a template through the save dialog"):
        serial, _ = connection.register_identity(ui)
        open_page(ui)
        fill(ui, [value for _, _, value in VALUES])
        file_dialog(ui, "Сохранить шаблон...", path)
        ui.wait_for("template file written", lambda: os.path.exists(path))
        with open(path, encoding="utf-8-sig") as saved:
            # ">" may stand as it is or escaped in character data; either is the same XML.
            check_equal(saved.read().replace("&gt;", ">").splitlines(), expected_template(), "template file")

    with ui.step("loading it back through the open dialog"):
        read_from_register(ui, serial)  # fills the read-only fields too
        fill(ui, [""] * len(VALUES))
        file_dialog(ui, "Открыть шаблон...", path)
        ui.wait_for("values loaded", lambda: editable(ui) == [value for _, _, value in VALUES])
        check_equal(texts(ui, READ_ONLY), [""] * 4, "read-only fields after loading")


def broken_template(ui):
    path = os.path.join(ui.out_dir, "broken.xml")
    other_root = os.path.join(ui.out_dir, "other.xml")
    with open(path, "w", encoding="utf-8") as broken:
        broken.write('<?xml version="1.0" encoding="UTF-8"?>\n<OFDParams>\n  <OFDServer>10.9.9.9</OFDPort>\n')
    with open(other_root, "w", encoding="utf-8") as other:
        other.write('<?xml version="1.0" encoding="UTF-8"?>\n<Settings><OFDServer>10.9.9.9</OFDServer></Settings>\n')

    with ui.step("a template that is not well-formed XML changes nothing and says why"):
        serial, _ = connection.register_identity(ui)
        open_page(ui)
        read_from_register(ui, serial)
        fill(ui, [value for _, _, value in VALUES])
        before = editable(ui) + texts(ui, READ_ONLY)
        file_dialog(ui, "Открыть шаблон...", path)
        box, text = ui.message_box(kktui.APP_TITLE)
        check(len(text) == 1 and text[0].strip(), "no reason given for the broken template: %r" % text)
        ui.answer(kktui.APP_TITLE, "ОК")
        check_equal(editable(ui) + texts(ui, READ_ONLY), before, "fields after the broken template")

    with ui.step("a template with another root element changes nothing and shows nothing"):
        file_dialog(ui, "Открыть шаблон...", other_root)
        ui.expect_no_message_box()
        check_equal(editable(ui) + texts(ui, READ_ONLY), before, "fields after the other root element")


SCENARIOS = {
    "read_write_read": read_write_read,
    "template_round_trip": template_round_trip,
    "broken_template": broken_template,
}

if __name__ == "__main__":
    sys.exit(kktui.main(SCENARIOS))
