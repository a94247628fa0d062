#include "app/DriverCallWaiting.h"

DriverCallWaiting::DriverCallWaiting(std::unique_ptr<CursorDelay> delay) : FWindows(std::move(delay)) {
    SetDriverCallObserver(this);
}

DriverCallWaiting::~DriverCallWaiting() {
    SetDriverCallObserver(nullptr);
}
