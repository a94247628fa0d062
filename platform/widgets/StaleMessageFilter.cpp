#include "platform/widgets/StaleMessageFilter.h"

#include <QByteArray>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

StaleMessageFilter::StaleMessageFilter(std::unique_ptr<TouchRecords> touches)
    : FTouches(std::move(touches)) {}

void StaleMessageFilter::WaitBegan(const std::vector<std::uintptr_t>& windows, std::optional<quint32> now) {
    FWindows = windows;
    FStarted = now;
    FEnded.reset();
}

void StaleMessageFilter::WaitEnded(std::optional<quint32> now) {
    FEnded = now;
}

bool StaleMessageFilter::nativeEventFilter(const QByteArray& eventType, void* message, NativeEventResult*) {
    return eventType == "windows_generic_MSG" && Drops(message);
}

#if defined(Q_OS_WIN)

namespace {

// What can start an action, from any device; wheel turns and pointer wheels included.
bool StartsAnAction(UINT message) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK:
    case WM_NCXBUTTONDOWN:
    case WM_NCXBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_POINTERDOWN:
    case WM_NCPOINTERDOWN:
    case WM_POINTERWHEEL:
    case WM_POINTERHWHEEL:
    case WM_CONTEXTMENU:
        return true;
    default:
        return false;
    }
}

} // namespace

bool StaleMessageFilter::Drops(const void* message) {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_TOUCH)
        return DropsTouch(MadeOnAWaitingWindowDuringTheWait(message),
                          static_cast<std::uintptr_t>(msg->lParam), LOWORD(msg->wParam));
    return StartsAnAction(msg->message) && MadeOnAWaitingWindowDuringTheWait(message);
}

bool StaleMessageFilter::MadeOnAWaitingWindowDuringTheWait(const void* message) const {
    const MSG* msg = static_cast<const MSG*>(message);
    if (!FStarted || !FEnded || !msg->hwnd || !StampedWithin(msg->time, *FStarted, *FEnded))
        return false;
    const auto window = reinterpret_cast<std::uintptr_t>(GetAncestor(msg->hwnd, GA_ROOT));
    for (const std::uintptr_t waiting : FWindows)
        if (waiting == window)
            return true;
    return false;
}

// A touch message holds a record for each point of contact there is. Nothing starts: a message made
// during the wait in which a point goes down is dropped. Nothing stays pressed: one in which a point the
// toolkit holds comes up passes, whatever else it holds, since that point would stay pressed for good
// without it; a point going down with it then reaches the toolkit beside that one, within a touch already
// under way, of which the toolkit makes no new press (it presses with a touch's first point only). A
// point whose going down was dropped is none the toolkit holds, so its coming up lets no message pass; it
// is known as such until it comes up, whenever that is, which every touch message is read for. Records
// that cannot be read drop a message made during the wait: the toolkit reads them no better, so nothing
// is lost, and nothing can start of records that it failed to read.
bool StaleMessageFilter::DropsTouch(bool madeDuringTheWait, std::uintptr_t records, unsigned count) {
    const std::optional<std::vector<TouchRecord>> points = FTouches->Read(records, count);
    bool drops = madeDuringTheWait;
    if (points) {
        bool starts = false;
        bool endsAHeldOne = false;
        for (const TouchRecord& point : *points) {
            if (point.flags & TOUCHEVENTF_DOWN)
                starts = true;
            else if ((point.flags & TOUCHEVENTF_UP) && !FTouchesDropped.count(point.id))
                endsAHeldOne = true;
        }
        drops = drops && starts && !endsAHeldOne;
        // Should the same message come by twice (from the event loop, then to the window), it gets the
        // same verdict again.
        for (const TouchRecord& point : *points) {
            if (drops && (point.flags & TOUCHEVENTF_DOWN))
                FTouchesDropped.insert(point.id);
            else if (point.flags & (TOUCHEVENTF_DOWN | TOUCHEVENTF_UP))
                FTouchesDropped.erase(point.id);
        }
    }
    if (drops)
        FTouches->Close(records);
    return drops;
}

std::optional<quint32> StaleMessageFilter::Now() {
    return GetTickCount();
}

#else

bool StaleMessageFilter::Drops(const void*) {
    return false;
}

bool StaleMessageFilter::MadeOnAWaitingWindowDuringTheWait(const void*) const {
    return false;
}

bool StaleMessageFilter::DropsTouch(bool, std::uintptr_t, unsigned) {
    return false;
}

std::optional<quint32> StaleMessageFilter::Now() {
    return std::nullopt;
}

#endif
