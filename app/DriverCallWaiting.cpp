/*
 * Observes driver calls from construction until destruction, unregistering before FWindows is
 * destroyed.
 */
#include "app/DriverCallWaiting.h"

DriverCallWaiting::DriverCallWaiting(std::unique_ptr<CursorDelay> delay, InputClock clock)
    : FWindows(std::move(delay), std::move(clock)) {
    SetDriverCallObserver(this);
}

DriverCallWaiting::~DriverCallWaiting() {
    SetDriverCallObserver(nullptr);
}
