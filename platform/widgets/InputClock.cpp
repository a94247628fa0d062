#include "platform/widgets/InputClock.h"

#include "platform/widgets/XServerTime.h"

#include <QGuiApplication>

#include <memory>

InputClock SystemInputClock() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto server = std::make_shared<XServerTime>();
        return [server] { return server->Now(); };
    }
    return [] { return std::optional<quint32>(); };
}

bool StampedWithin(quint64 stamp, quint32 from, quint32 to) {
    // Counted from `from` in the counter's own arithmetic, a wrap-around between the two makes no
    // difference.
    return static_cast<quint32>(static_cast<quint32>(stamp) - from) <= static_cast<quint32>(to - from);
}
