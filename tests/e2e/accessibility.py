"""Every control a screen reader would have to announce by name has one: each edit, memo, list and
drop-down list on every page, in the RNM dialog and in the simulated register's settings dialog."""

import sys

import kktui
from kktui import check

# A drop-down list announced by its current item says what is chosen, not what is to be chosen.
def unnamed(ui, within, where):
    found = []
    for node in kktui.descendants(within):
        kind = kktui.role(node)
        if kind not in kktui.NAMED_ROLES or not kktui.showing(node):
            continue
        if kind == "list" and kktui.role(node.parent) == "combo box":
            continue  # the drop-down's own popup list, announced through the drop-down
        name = node.name or ""
        value = kktui.text_of(node) if kind == "combo box" and _has_text(node) else None
        items = [c.name for c in node if c is not None and kktui.role(c) == "list item"] if kind == "combo box" else []
        if not name.strip() or name == value or (kind == "combo box" and name in items):
            found.append("%s: %s %r in %s" % (where, kind, name, _path(node)))
    return found


def _has_text(node):
    try:
        node.queryText()
        return True
    except NotImplementedError:
        return False


def _path(node):
    steps = []
    while node is not None and kktui.role(node) != "application":
        steps.append(kktui.role(node) + ("(%r)" % node.name if node.name else ""))
        node = node.parent
    return " < ".join(steps)


def every_control_named(ui):
    missing = []
    for task in ("01. Подключение", "02. Настройки ОФД", "03. Регистрация ККТ"):
        with ui.step("names on the page " + task):
            ui.select_task(task)
            ui.wait_for("page %s shown" % task, lambda: ui.find(ui.main, "push button", {
                "01. Подключение": "Запрос состояния ККТ",
                "02. Настройки ОФД": "Прочитать настройки из ККТ",
                "03. Регистрация ККТ": "Итоги регистрации"}[task]))
            missing += unnamed(ui, ui.main, task)

    with ui.step("names in the RNM dialog"):
        ui.press("Сформировать...")
        dialog = ui.wait_window("Сформировать РНМ")
        missing += unnamed(ui, dialog, "Сформировать РНМ")
        ui.press("Отмена", dialog)
        ui.wait_closed("Сформировать РНМ")

    with ui.step("names in the simulated register's settings dialog"):
        ui.select_task("01. Подключение")
        ui.press("Настройка свойств...")
        dialog = ui.wait_window("Настройки симулятора ККТ")
        missing += unnamed(ui, dialog, "Настройки симулятора ККТ")
        ui.press("Закрыть", dialog)
        ui.wait_closed("Настройки симулятора ККТ")

    with ui.step("every edit, memo, list and drop-down has a name"):
        check(not missing, "controls without a name of their own:\n  " + "\n  ".join(missing))


SCENARIOS = {"every_control_named": every_control_named}

if __name__ == "__main__":
    sys.exit(kktui.main(SCENARIOS))
