#include "app/MainWindowHandle.h"

#include "app/fmuMain.h"

#include <QApplication>

std::uintptr_t MainWindowHandle() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<TfmMain*>(window))
            // Only read: the main window makes its native window itself, before it makes the control.
            return static_cast<std::uintptr_t>(window->internalWinId());
    return 0;
}
