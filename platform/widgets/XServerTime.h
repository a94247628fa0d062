#pragma once
// The X server's time now, the clock the server stamps input events in. No request answers it directly:
// a property changed on a window of our own comes back as an event stamped with it. The connection is
// one of our own, to the display named by DISPLAY (where Qt's is too), so that no event of the
// toolkit's is read here. Without an X server, or built without xcb, there is no time.

#include <QtGlobal>

#include <optional>

class XServerTime final {
public:
    XServerTime();
    ~XServerTime();
    XServerTime(const XServerTime&) = delete;
    XServerTime& operator=(const XServerTime&) = delete;

    // One round trip to the server.
    std::optional<quint32> Now();

private:
    struct Connection;
    Connection* FConnection = nullptr;
};
