#pragma once
// The clock that the system stamps input events in (QInputEvent::timestamp): on Windows the message
// time (milliseconds since the system started, GetTickCount's), under X11 the X server's time. Both are
// 32-bit millisecond counters that wrap around every 49.7 days, and neither is the program's own clock,
// so an event's age is told by reading the same clock at the moments that matter. Where the platform's
// clock cannot be read (the offscreen platform of widget tests, whose events carry made-up stamps)
// there is none, and no event is judged by its age.

#include <QtGlobal>

#include <functional>
#include <optional>

using InputClock = std::function<std::optional<quint32>()>;

// The clock of the platform the application runs on; made once the application exists.
InputClock SystemInputClock();

// Whether an event stamped `stamp` was made from `from` to `to`, both included, also when the counter
// wrapped around in between.
bool StampedWithin(quint64 stamp, quint32 from, quint32 to);
