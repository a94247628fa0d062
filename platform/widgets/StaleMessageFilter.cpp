/*
 * Swallows action-starting native messages whose own time stamp falls within a wait. WaitBegan and
 * WaitEnded store the windows and the two ends of the interval; nativeEventFilter then asks
 * IsStale, which drops nothing until both ends are known. The interval stays in force until the
 * next WaitBegan, so messages delivered after the wait are still matched.
 */
#include "platform/widgets/StaleMessageFilter.h"

#include <QByteArray>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

void StaleMessageFilter::WaitBegan(const std::vector<std::uintptr_t>& windows, std::optional<quint32> now) {
    FWindows = windows;
    FStarted = now;
    // A leftover end would pair with the new start: from 5000 to an old 3000 wraps to nearly the
    // whole counter range, so almost any stamp would match.
    FEnded.reset();
}

void StaleMessageFilter::WaitEnded(std::optional<quint32> now) {
    FEnded = now;
}

bool StaleMessageFilter::nativeEventFilter(const QByteArray& eventType, void* message, NativeEventResult*) {
    // True makes Qt drop the message. The type is tested first because IsStale casts the pointer
    // to MSG.
    return eventType == "windows_generic_MSG" && IsStale(message);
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

bool StaleMessageFilter::IsStale(const void* message) const {
    const MSG* msg = static_cast<const MSG*>(message);
    if (!FStarted || !FEnded || !StartsAnAction(msg->message) || !msg->hwnd)
        return false;
    if (!StampedWithin(msg->time, *FStarted, *FEnded))
        return false;
    // Input may be addressed to a child window, while the stored handles are top-level ones.
    const auto window = reinterpret_cast<std::uintptr_t>(GetAncestor(msg->hwnd, GA_ROOT));
    for (const std::uintptr_t waiting : FWindows)
        if (waiting == window)
            return true;
    return false;
}

std::optional<quint32> StaleMessageFilter::Now() {
    return GetTickCount();
}

#else

bool StaleMessageFilter::IsStale(const void*) const {
    return false;
}

std::optional<quint32> StaleMessageFilter::Now() {
    return std::nullopt;
}

#endif
