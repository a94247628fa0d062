#pragma once
// The clock that the system stamps the toolkit's input events in (QInputEvent::timestamp): under X11
// the X server's time, a 32-bit millisecond counter that wraps around every 49.7 days and is not the
// program's own clock, so an event's age is told by reading the same clock at the moments that matter.
// On Windows Qt stamps mouse events with the time it reads the message, which tells nothing of when the
// user made it: there the messages' own time is compared before Qt sees them (StaleMessageFilter), and
// this clock is none. Where the platform's clock cannot be read (the offscreen platform of widget tests,
// whose events carry made-up stamps) there is none either, and no event is judged by its age.

#include <QtGlobal>

#include <functional>
#include <optional>

using InputClock = std::function<std::optional<quint32>()>;

// The clock of the platform the application runs on; made once the application exists.
InputClock SystemInputClock();

// Whether an event stamped `stamp` was made from `from` to `to`, both included, also when the counter
// wrapped around in between.
bool StampedWithin(quint64 stamp, quint32 from, quint32 to);
