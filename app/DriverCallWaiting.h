#pragma once
// The program's windows wait while any call into the driver runs, whichever control stands behind it
// and whichever page made the call: no input, the wait cursor after a short delay, and what was clicked
// or typed meanwhile dropped (see BusyWindows). Made once, before the main window, for the program's run.

#include "driver/QuorvelLib_TLB.h"
#include "platform/widgets/BusyWindows.h"

#include <memory>

class DriverCallWaiting final : public DriverCallObserver {
public:
    // Long enough that a quick exchange with the register shows no cursor at all.
    static constexpr int kWaitCursorDelayMs = 300;

    explicit DriverCallWaiting(
        std::unique_ptr<CursorDelay> delay = CreateTimerCursorDelay(kWaitCursorDelayMs),
        InputClock clock = SystemInputClock());
    ~DriverCallWaiting();
    DriverCallWaiting(const DriverCallWaiting&) = delete;
    DriverCallWaiting& operator=(const DriverCallWaiting&) = delete;

    void CallStarted() noexcept override { FWindows.Begin(); }
    void CallFinished() noexcept override { FWindows.End(); }

private:
    BusyWindows FWindows;
};
