/*
 * Asks the X server for its time by changing a property on a private window and waiting for the
 * event that reports the change. The constructor opens the connection and makes the window once,
 * Now() uses them for each question, and the destructor closes the link. A null FConnection means
 * there is nobody to ask, so Now() returns no time.
 */
#include "platform/widgets/XServerTime.h"

#if defined(KKT_HAVE_XCB)

#include <xcb/xcb.h>

#include <cstdlib>

struct XServerTime::Connection {
    xcb_connection_t* link = nullptr;
    xcb_window_t window = 0;
};

XServerTime::XServerTime() {
    xcb_connection_t* link = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the failure is read from it and it
    // still has to be disconnected.
    if (xcb_connection_has_error(link)) {
        xcb_disconnect(link);
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(link)).data;
    FConnection = new Connection{link, xcb_generate_id(link)};
    // Never mapped: it only carries the property whose changes the server stamps.
    const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(link, XCB_COPY_FROM_PARENT, FConnection->window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
    xcb_flush(link);
}

XServerTime::~XServerTime() {
    if (!FConnection)
        return;
    xcb_disconnect(FConnection->link);
    delete FConnection;
}

std::optional<quint32> XServerTime::Now() {
    if (!FConnection)
        return std::nullopt;
    // Appending nothing still changes the property, and the server tells of it with its time.
    xcb_change_property(FConnection->link, XCB_PROP_MODE_APPEND, FConnection->window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(FConnection->link);
    while (xcb_generic_event_t* event = xcb_wait_for_event(FConnection->link)) {
        // The top bit only marks events made by a client's SendEvent, so it is masked off before
        // comparing.
        const bool changed = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        // The time is copied out before the event is freed.
        const quint32 time = changed ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
        std::free(event);
        if (changed)
            return time;
    }
    return std::nullopt; // the connection broke
}

#else

struct XServerTime::Connection {};
XServerTime::XServerTime() = default;
XServerTime::~XServerTime() = default;
std::optional<quint32> XServerTime::Now() {
    return std::nullopt;
}

#endif
