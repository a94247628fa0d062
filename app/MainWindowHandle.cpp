#include "app/MainWindowHandle.h"

#include "app/fmuMain.h"

#include <QApplication>

std::uintptr_t MainWindowHandle() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<TfmMain*>(window))
            // Asking for winId() would make the native window before the main window is shown.
            return static_cast<std::uintptr_t>(window->internalWinId());
    return 0;
}
