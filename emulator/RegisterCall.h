#pragma once
// One call of a contract method on the simulated register: the method reads what the caller put into
// the properties, changes the device state and leaves its results in the properties. The dispatcher
// hands it copies and keeps them only when the call succeeds and the new state is saved, so a refused
// or unsaved call changes nothing.

#include "emulator/DeviceState.h"
#include "emulator/PropertyBag.h"
#include "emulator/ResultCodes.h"

struct RegisterCall {
    DeviceState& state;
    PropertyBag& properties;
    DeviceSeconds now;
};

using RegisterMethod = Outcome (*)(RegisterCall& call);
