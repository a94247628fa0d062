#include "platform/widgets/CursorUnderPointer.h"

#if defined(_WIN32)

#include <windows.h>

void LetTheWindowUnderThePointerSetItsCursor(const std::vector<std::uintptr_t>& exceptWithin) {
    POINT at;
    if (!GetCursorPos(&at))
        return;
    const HWND under = WindowFromPoint(at);
    // A window of another thread shows the cursor of that thread's input state, which ours does not
    // change; and asking it would wait on that thread.
    if (!under || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId())
        return;
    // The waiting windows show the wait cursor the toolkit has just set.
    const HWND topLevel = GetAncestor(under, GA_ROOT);
    for (const std::uintptr_t window : exceptWithin)
        if (reinterpret_cast<HWND>(window) == topLevel)
            return;
    // What the system sends when the pointer moves: where in the window it is (over an edit's text, a
    // border), and then the request for the cursor, which the window answers with SetCursor.
    const LRESULT hitTest = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hitTest, WM_MOUSEMOVE));
}

#else

void LetTheWindowUnderThePointerSetItsCursor(const std::vector<std::uintptr_t>&) {}

#endif
