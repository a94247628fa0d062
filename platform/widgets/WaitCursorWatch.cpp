#include "platform/widgets/WaitCursorWatch.h"

#include <chrono>

#if defined(_WIN32)
#include <windows.h>
#endif

WaitCursorWatch::WaitCursorWatch(int delayMilliseconds) : FDelayMilliseconds(delayMilliseconds) {}

WaitCursorWatch::~WaitCursorWatch() {
    End();
}

#if defined(_WIN32)

void WaitCursorWatch::Begin() {
    if (FWatcher.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEnding = false;
        FHandedOver = false;
        FShown = false;
    }
    FWaitingThread = GetCurrentThreadId();
    FWatcher = std::thread([this] { Watch(); });
}

void WaitCursorWatch::End() {
    if (!FWatcher.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FEnding = true;
    }
    FChanged.notify_all();
    FWatcher.join();
}

void WaitCursorWatch::HandOver() {
    std::lock_guard<std::mutex> lock(FMutex);
    FHandedOver = true;
    if (FShown) {
        // The input state is shared while the watcher is attached: this thread's SetCursor is the one
        // the user sees.
        SetCursor(static_cast<HCURSOR>(FShownOver));
        FShown = false;
    }
    FChanged.notify_all();
}

void WaitCursorWatch::Watch() {
    std::unique_lock<std::mutex> lock(FMutex);
    if (FChanged.wait_for(lock, std::chrono::milliseconds(FDelayMilliseconds),
                          [this] { return FEnding || FHandedOver; }))
        return;
    // The cursor is part of a thread's input state: sharing the waiting thread's makes SetCursor here
    // change the cursor over its windows. Checked and set under the lock, so HandOver sees either
    // nothing shown or all of it.
    const DWORD watcher = GetCurrentThreadId();
    // Attaching needs a message queue on both threads; peeking is what makes this one's.
    MSG none;
    PeekMessageW(&none, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    if (!AttachThreadInput(watcher, FWaitingThread, TRUE))
        return;
    FShownOver = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
    FShown = true;
    FChanged.wait(lock, [this] { return FEnding; });
    if (FShown)
        SetCursor(static_cast<HCURSOR>(FShownOver));
    FShown = false;
    AttachThreadInput(watcher, FWaitingThread, FALSE);
}

#else

void WaitCursorWatch::Begin() {}
void WaitCursorWatch::End() {}
void WaitCursorWatch::HandOver() {}
void WaitCursorWatch::Watch() {}

#endif
