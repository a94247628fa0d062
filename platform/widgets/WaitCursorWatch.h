#pragma once
// A call into the driver that handles no window messages keeps the program's timers from firing, so
// the toolkit cannot change the cursor however long it lasts. A watcher thread, started with the call,
// shows the wait cursor in its place once the delay has run out: it shares the waiting thread's input
// state (the cursor belongs to it) and sets the cursor there. At the end of the call it puts back the
// cursor it found, and is joined before the call's end returns. Nothing happens for a call shorter than
// the delay, so a quick one does not flicker. The thread makes no toolkit call. Without Win32 it does
// nothing: there the toolkit's own wait cursor is all there is.

#include <condition_variable>
#include <mutex>
#include <thread>

class WaitCursorWatch final {
public:
    explicit WaitCursorWatch(int delayMilliseconds);
    ~WaitCursorWatch();
    WaitCursorWatch(const WaitCursorWatch&) = delete;
    WaitCursorWatch& operator=(const WaitCursorWatch&) = delete;

    // On the thread whose windows wait, around one call. A second Begin while watching changes nothing.
    void Begin();
    void End();
    // The waiting thread now shows the wait cursor itself (its timer fired, or the next call found the
    // delay run out): what the watcher shows is taken back first, so that the thread's own cursor, when
    // it restores, restores the normal one; and the watcher shows nothing more during this call.
    void HandOver();

private:
    void Watch();

    int FDelayMilliseconds;
    std::thread FWatcher;
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FEnding = false;
    bool FHandedOver = false;
#if defined(_WIN32)
    unsigned long FWaitingThread = 0;
    void* FShownOver = nullptr; // the cursor the watcher replaced while it shows the wait cursor
    bool FShown = false;
#endif
};
