// The messages a waiting window's thread still holds once a call is over, judged by their own time: what
// the user pressed, typed, turned, touched or put a pen on during the call is dropped before Qt sees it;
// releases and moves pass, and so does what came before or after the call, or went to another window.
// The call lasted from 1000 ms to 2000 ms of the message clock, or wrapped around its 32-bit end. A finger
// on Windows 7 (WM_TOUCH) is judged by the records of its points of contact, which the rows hand over in
// place of the system's (Wine has none): a message in which a point goes down is dropped and its handle
// closed; one in which a point the toolkit holds comes up passes, with its handle left to the toolkit.

#include "platform/widgets/StaleMessageFilter.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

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
            EXPECT_EQ(filter.Drops(&onChild), message.startsAnAction && time.duringTheCall);
            MSG onOther{other, message.message, 0, 0, time.made, {}};
            EXPECT_FALSE(filter.Drops(&onOther));
        }
    }
    DestroyWindow(other);
    DestroyWindow(waiting);
}

// The records of the touch messages a row makes, by handle, as the system would give them: a handle it
// holds no records for, or one already closed, reads nothing (Wine's every handle, or a forged one).
class RowTouches final : public TouchRecords {
public:
    std::optional<std::vector<TouchRecord>> Read(std::uintptr_t handle, unsigned count) const override {
        const auto found = records.find(handle);
        if (found == records.end() || count > found->second.size() || IsClosed(handle))
            return std::nullopt;
        return std::vector<TouchRecord>(found->second.begin(), found->second.begin() + count);
    }
    void Close(std::uintptr_t handle) override { closed.push_back(handle); }
    bool IsClosed(std::uintptr_t handle) const {
        for (const std::uintptr_t each : closed)
            if (each == handle)
                return true;
        return false;
    }

    std::map<std::uintptr_t, std::vector<TouchRecord>> records;
    std::vector<std::uintptr_t> closed;
};

constexpr DWORD kDuring = 1500;
constexpr DWORD kAfter = 2500;
// Another call, after the first, from 3000 ms to 4000 ms.
constexpr DWORD kDuringTheNext = 3500;

struct TouchMessage {
    std::vector<TouchRecord> points; // none: records that cannot be read
    DWORD made;
    bool dropped;
};

struct TouchCase {
    const char* name;
    std::vector<TouchMessage> messages; // in the order the thread takes them out of its queue
};

// A point of contact's record, with the bits the system sets beside what it does.
TouchRecord Down(std::uint32_t id) {
    return {id, TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE | TOUCHEVENTF_PRIMARY};
}
TouchRecord Move(std::uint32_t id) {
    return {id, TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE};
}
TouchRecord Up(std::uint32_t id) {
    return {id, TOUCHEVENTF_UP};
}

const TouchCase kTouches[] = {
    {"a finger goes down during the call", {{{Down(1)}, kDuring, true}}},
    {"a finger moves during the call", {{{Move(1)}, kDuring, false}}},
    {"a finger comes up during the call", {{{Up(1)}, kDuring, false}}},
    {"a finger goes down after the call", {{{Down(1)}, kAfter, false}}},
    {"a second finger goes down while the first moves", {{{Move(1), Down(2)}, kDuring, true}}},
    // The first finger went down before the call: the toolkit holds it, and would hold it for good.
    {"one finger comes up as another goes down", {{{Up(1), Down(2)}, kDuring, false}}},
    {"records that cannot be read, made during the call", {{{}, kDuring, true}}},
    {"records that cannot be read, made after the call", {{{}, kAfter, false}}},
    {"a tap during the call",
     {{{Down(3)}, kDuring, true}, {{Move(3)}, kDuring, false}, {{Up(3)}, kDuring, false}}},
    // The toolkit never had the first finger: its coming up leaves nothing pressed if dropped.
    {"a finger whose going down was dropped comes up as another goes down",
     {{{Down(3)}, kDuring, true}, {{Up(3), Down(4)}, kDuring, true}, {{Up(4)}, kDuring, false}}},
    // Its coming up after the call ends what was dropped: the same number, given to a finger the toolkit
    // then holds, is that finger's.
    {"a dropped finger comes up after the call and its number goes to a finger the toolkit holds",
     {{{Down(5)}, kDuring, true},
      {{Up(5)}, kAfter, false},
      {{Down(5)}, kAfter, false},
      {{Up(5), Down(6)}, kDuringTheNext, false}}},
};

TEST(StaleMessageFilter,
     DropsATouchMessageInWhichAPointStartsAndLetsThroughOneThatEndsAPointTheToolkitHolds) {
    const HWND waiting = CreateWindowExW(0, L"STATIC", L"waiting", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                         nullptr, nullptr, nullptr, nullptr);
    const HWND child =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, waiting, nullptr, nullptr, nullptr);
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                       nullptr, nullptr, nullptr);
    ASSERT_TRUE(waiting && child && other);
    const std::vector<std::uintptr_t> waitingWindows{reinterpret_cast<std::uintptr_t>(waiting)};
    for (const TouchCase& row : kTouches) {
        for (const HWND to : {child, other}) {
            auto owned = std::make_unique<RowTouches>();
            RowTouches& touches = *owned;
            StaleMessageFilter filter(std::move(owned));
            filter.WaitBegan(waitingWindows, 1000);
            filter.WaitEnded(2000);
            bool nextCall = false;
            std::uintptr_t handle = 0x7000;
            for (const TouchMessage& message : row.messages) {
                ++handle;
                SCOPED_TRACE(std::string(row.name) + (to == other ? ", on another window" : "") +
                             ", message " + std::to_string(handle - 0x7000));
                if (message.made >= 3000 && !nextCall) {
                    filter.WaitBegan(waitingWindows, 3000);
                    filter.WaitEnded(4000);
                    nextCall = true;
                }
                if (!message.points.empty())
                    touches.records[handle] = message.points;
                const WPARAM points = message.points.empty() ? 1 : message.points.size();
                MSG touch{to, WM_TOUCH, points, static_cast<LPARAM>(handle), message.made, {}};
                const bool dropped = message.dropped && to == child;
                EXPECT_EQ(filter.Drops(&touch), dropped);
                // Dropped before the toolkit sees it, it is the program's to close; passed, the toolkit's,
                // which still has to read it.
                EXPECT_EQ(touches.IsClosed(handle), dropped);
            }
        }
    }
    DestroyWindow(other);
    DestroyWindow(waiting);
}

// The system's own records, for a handle that holds none (every handle under Wine, a forged message on
// Windows): made during the call on the waiting window the message is dropped, made after it, passed.
TEST(StaleMessageFilter, ATouchMessageWhoseRecordsTheSystemCannotReadIsDroppedOnlyWhenMadeDuringTheCall) {
    const HWND waiting = CreateWindowExW(0, L"STATIC", L"waiting", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                         nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(waiting);
    StaleMessageFilter filter;
    filter.WaitBegan({reinterpret_cast<std::uintptr_t>(waiting)}, 1000);
    filter.WaitEnded(2000);
    const LPARAM noRecords = 0x7001;
    MSG during{waiting, WM_TOUCH, 1, noRecords, kDuring, {}};
    EXPECT_TRUE(filter.Drops(&during));
    MSG after{waiting, WM_TOUCH, 1, noRecords, kAfter, {}};
    EXPECT_FALSE(filter.Drops(&after));
    DestroyWindow(waiting);
}

} // namespace
