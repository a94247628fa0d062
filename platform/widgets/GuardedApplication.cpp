/*
 * Wraps Qt's event dispatch in a catch-all; Qt's message box runs its own event loop, so notify is
 * re-entered while an error is shown.
 */
#include "platform/widgets/GuardedApplication.h"

#include "platform/widgets/ErrorDisplay.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
        return false;
    }
}
