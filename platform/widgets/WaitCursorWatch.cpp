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

void WaitCursorWatch::Begin(const std::vector<std::uintptr_t>& blockedWindows) {
    if (FWatcher.joinable())
        return;
    FBlockedWindows = blockedWindows;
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
    const auto nothingMoreToDo = [this] { return FEnding || FHandedOver; };
    if (FChanged.wait_for(lock, std::chrono::milliseconds(FDelayMilliseconds), nothingMoreToDo))
        return;
    // Whatever the pointer is over when the delay runs out, the user may bring it to a waiting window
    // later: looked at again until then.
    while (!PointerIsOverABlockedWindow())
        if (FChanged.wait_for(lock, std::chrono::milliseconds(100), nothingMoreToDo))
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
    FChanged.wait(lock, nothingMoreToDo);
    if (FShown)
        SetCursor(static_cast<HCURSOR>(FShownOver));
    FShown = false;
    AttachThreadInput(watcher, FWaitingThread, FALSE);
}

bool WaitCursorWatch::PointerIsOverABlockedWindow() const {
    POINT at;
    if (!GetCursorPos(&at))
        return false;
    // WindowFromPoint sends nothing to the windows of other threads, so the busy thread is not asked.
    const HWND under = WindowFromPoint(at);
    const HWND topLevel = under ? GetAncestor(under, GA_ROOT) : nullptr;
    for (const std::uintptr_t window : FBlockedWindows)
        if (reinterpret_cast<HWND>(window) == topLevel)
            return true;
    return false;
}

#else

void WaitCursorWatch::Begin(const std::vector<std::uintptr_t>&) {}
void WaitCursorWatch::End() {}
void WaitCursorWatch::HandOver() {}
void WaitCursorWatch::Watch() {}
bool WaitCursorWatch::PointerIsOverABlockedWindow() const {
    return false;
}

#endif
