#pragma once
// The report memo's context menu as the operator opens it with the right mouse button, and its item
// "Сохранить отчет..." chosen from it.

#include "platform/widgets/ReportMemo.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStringList>

// Right-clicks the middle of the memo and returns the menu that opened, or nullptr.
inline QMenu* OpenContextMenu(TMemo& memo) {
    const QPoint middle = memo.viewport()->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, middle, memo.viewport()->mapToGlobal(middle));
    QApplication::sendEvent(memo.viewport(), &click);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The texts of the menu's items without their shortcut keys, "-" for a separator.
inline QStringList MenuTexts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text().section(QLatin1Char('\t'), 0, 0));
    return texts;
}

inline QAction* MenuItem(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Opens the menu and chooses "Сохранить отчет..."; false when the menu or its item is missing or the
// item is greyed.
inline bool ChooseSaveReport(TMemo& memo) {
    QMenu* menu = OpenContextMenu(memo);
    if (!menu)
        return false;
    QAction* save = MenuItem(*menu, QStringLiteral("Сохранить отчет..."));
    const bool enabled = save && save->isEnabled();
    if (enabled)
        save->trigger();
    menu->close();
    return enabled;
}
