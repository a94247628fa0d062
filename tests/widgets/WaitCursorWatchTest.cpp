// The watcher of a call that handles no window messages, as the system sees it: it shows the wait cursor
// over the window that waits by sharing the waiting thread's input state, and shares it no longer than
// it must: once the program shows the wait cursor itself, it lets go, although the call goes on (a
// dialog of the driver's own may stay open for minutes).

#include "platform/widgets/WaitCursorWatch.h"

#include <QCursor>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

namespace {

constexpr int kDelayMs = 50;

// Whether another thread of this process shares this thread's input state (AttachThreadInput): the
// system then reports this thread's active window as that thread's.
bool AnotherThreadSharesInput() {
    const HWND active = GetActiveWindow();
    if (!active)
        return false;
    const HANDLE threads = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (threads == INVALID_HANDLE_VALUE)
        return false;
    bool shared = false;
    THREADENTRY32 thread{};
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(threads, &thread); more && !shared;
         more = Thread32Next(threads, &thread)) {
        if (thread.th32OwnerProcessID != GetCurrentProcessId() || thread.th32ThreadID == GetCurrentThreadId())
            continue;
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        shared = GetGUIThreadInfo(thread.th32ThreadID, &info) && info.hwndActive == active;
    }
    CloseHandle(threads);
    return shared;
}

HCURSOR ShownCursor() {
    CURSORINFO info{};
    info.cbSize = sizeof info;
    return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// Waits, without handling this thread's messages (the call handles none), until the condition holds.
template <typename Condition> bool Becomes(Condition condition) {
    for (int tries = 0; tries < 1000 && !condition(); ++tries)
        Sleep(10);
    return condition();
}

TEST(WaitCursorWatch, ShowsTheWaitCursorOverTheWaitingWindowAndLetsGoOfItsInputOnceHandedOver) {
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QCursor::setPos(window.mapToGlobal(QPoint(150, 100)));
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownCursor() != wait; }, 10000));

    WaitCursorWatch watch(kDelayMs);
    watch.Begin({static_cast<std::uintptr_t>(window.winId())});
    // The call runs; the delay runs out.
    EXPECT_TRUE(Becomes([&] { return AnotherThreadSharesInput(); })) << "the watcher never attached";
    EXPECT_TRUE(Becomes([&] { return ShownCursor() == wait; })) << "the cursor stayed " << ShownCursor();
    // The program shows the wait cursor itself now (the call handles messages: a dialog opened in it).
    watch.HandOver();
    EXPECT_TRUE(Becomes([] { return !AnotherThreadSharesInput(); })) << "the watcher stayed attached";
    EXPECT_NE(ShownCursor(), wait);
    watch.End();
}

} // namespace
