#pragma once
// Whether a state read from the state file is one the device could be in: every value within what the
// device accepts, and the parts consistent with each other (a registered drive has its registration, a
// drive in its set-up phase has none, counters agree). A file that passes the JSON reader but fails here
// is treated like a damaged one: the register never runs on values it could not have made itself.

#include "emulator/DeviceState.h"

#include <string>

// The first problem found, in Russian for the notice the user reads; empty when the state is sound.
std::u16string StateProblem(const DeviceState& state);
