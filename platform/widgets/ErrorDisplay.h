#pragma once
// The application's default error display and the guard through which every event handler runs, so
// that no exception ever crosses a Qt frame: an escaping error is shown and the window stays usable.

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <utility>

// The message as the display shows it: a full stop is appended when the last character sorts after ".".
QString ErrorDisplayText(const QString& message);

// Shows the message of the current or given error in the default error display.
void ShowException(const std::exception& error);

// Inside a catch block: shows the error being handled, whatever its type.
void ShowCurrentException();

// Runs a handler; any error escaping it goes to the default error display.
void RunGuarded(const std::function<void()>& handler);

// QObject::connect with the handler run through RunGuarded. The handler gets the signal's arguments.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, QObject* context, Handler handler) {
    return QObject::connect(sender, signal, context, [handler](auto&&... args) {
        RunGuarded([&] { handler(std::forward<decltype(args)>(args)...); });
    });
}
