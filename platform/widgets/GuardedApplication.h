#pragma once
// The application object with the default error display at its one door for events. Everything Qt hands
// to the program's objects arrives through notify: input and paint events from the system's window
// procedure, timers, queued calls. An error escaping there is shown, and the event counts as not handled,
// so that no exception ever unwinds into the frames below (Qt's window procedure, the system's message
// dispatch): the 32-bit Windows exception model cannot cross them, and the program would end at once.

#include <QApplication>

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
