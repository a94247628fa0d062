#pragma once
// A call into the driver that handles no window messages keeps the program's timers from firing, so
// the toolkit cannot change the cursor however long it lasts. A watcher thread, started with the call,
// shows the wait cursor in its place once the delay has run out and the pointer is over one of the
// windows that wait: it shares the waiting thread's input state (the cursor belongs to it) and sets the
// cursor there. Over any other window (the driver's own dialog, another program) the system shows that
// window's cursor, so the watcher shows nothing there. It shares the input state no longer than it
// must: once the waiting thread shows the wait cursor itself, or at the end of the call, it puts back
// the cursor it found and goes its own way; it is joined before the call's end returns. Nothing happens
// for a call shorter than the delay, so a quick one does not flicker. The thread makes no toolkit call.
// Without Win32 it does nothing: there the toolkit's own wait cursor is all there is.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class WaitCursorWatch final {
public:
    explicit WaitCursorWatch(int delayMilliseconds);
    ~WaitCursorWatch();
    WaitCursorWatch(const WaitCursorWatch&) = delete;
    WaitCursorWatch& operator=(const WaitCursorWatch&) = delete;

    // On the thread whose windows wait, around one call, with its windows that wait (native handles). A
    // second Begin while watching changes nothing.
    void Begin(const std::vector<std::uintptr_t>& blockedWindows);
    void End();
    // The waiting thread now shows the wait cursor itself (its timer fired, or the next call found the
    // delay run out): what the watcher shows is taken back first, so that the thread's own cursor, when
    // it restores, restores the normal one; and the watcher shows nothing more during this call and stops
    // sharing the waiting thread's input at once, though the call may go on for minutes.
    void HandOver();

private:
    void Watch();
    bool PointerIsOverABlockedWindow() const;

    int FDelayMilliseconds;
    std::thread FWatcher;
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FEnding = false;
    bool FHandedOver = false;
#if defined(_WIN32)
    unsigned long FWaitingThread = 0;
    std::vector<std::uintptr_t> FBlockedWindows;
    void* FShownOver = nullptr; // the cursor the watcher replaced while it shows the wait cursor
    bool FShown = false;
#endif
};
