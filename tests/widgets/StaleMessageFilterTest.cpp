// The messages a waiting window's thread still holds once a call is over, judged by their own time: what
// the user pressed, typed, turned, touched or put a pen on during the call is dropped before Qt sees it;
// releases and moves pass, and so does what came before or after the call, or went to another window.
// The call lasted from 1000 ms to 2000 ms of the message clock, or wrapped around its 32-bit end.

#include "platform/widgets/StaleMessageFilter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

struct Message {
    const char* name;
    UINT message;
    bool startsAnAction;
};

const Message kMessages[] = {
    {"left button down", WM_LBUTTONDOWN, true},
    {"double click", WM_LBUTTONDBLCLK, true},
    {"right button down", WM_RBUTTONDOWN, true},
    {"title bar click", WM_NCLBUTTONDOWN, true},
    {"key down", WM_KEYDOWN, true},
    {"system key down", WM_SYSKEYDOWN, true},
    {"wheel", WM_MOUSEWHEEL, true},
    {"touch or pen down", WM_POINTERDOWN, true},
    {"touch or pen down on the frame", WM_NCPOINTERDOWN, true},
    {"pointer wheel", WM_POINTERWHEEL, true},
    {"left button up", WM_LBUTTONUP, false},
    {"mouse move", WM_MOUSEMOVE, false},
    {"key up", WM_KEYUP, false},
    {"touch or pen up", WM_POINTERUP, false},
    {"touch or pen moves", WM_POINTERUPDATE, false},
    {"pointer leaves", WM_POINTERLEAVE, false},
};

struct Time {
    const char* name;
    quint32 started;
    quint32 ended;
    DWORD made;
    bool duringTheCall;
};

const Time kTimes[] = {
    {"made during the call", 1000, 2000, 1500, true},
    {"made as the call ended", 1000, 2000, 2000, true},
    {"made after the call", 1000, 2000, 2001, false},
    {"made before the call", 1000, 2000, 999, false},
    {"made during a call in which the clock wrapped around", 0xFFFFFF00u, 0x100, 0x10, true},
    {"made after a call in which the clock wrapped around", 0xFFFFFF00u, 0x100, 0x200, false},
};

TEST(StaleMessageFilter, DropsWhatStartsAnActionOnAWaitingWindowDuringTheCallOnly) {
    const HWND waiting = CreateWindowExW(0, L"STATIC", L"waiting", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                         nullptr, nullptr, nullptr, nullptr);
    const HWND child =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, waiting, nullptr, nullptr, nullptr);
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                       nullptr, nullptr, nullptr);
    ASSERT_TRUE(waiting && child && other);
    for (const Time& time : kTimes) {
        StaleMessageFilter filter;
        filter.WaitBegan({reinterpret_cast<std::uintptr_t>(waiting)}, time.started);
        filter.WaitEnded(time.ended);
        for (const Message& message : kMessages) {
            SCOPED_TRACE(std::string(message.name) + ", " + time.name);
            MSG onChild{child, message.message, 0, 0, time.made, {}};
            EXPECT_EQ(filter.IsStale(&onChild), message.startsAnAction && time.duringTheCall);
            MSG onOther{other, message.message, 0, 0, time.made, {}};
            EXPECT_FALSE(filter.IsStale(&onOther));
        }
    }
    DestroyWindow(other);
    DestroyWindow(waiting);
}

} // namespace
