#pragma once
// The simulated register: a register of our own design behind the driver contract, the embedded
// default wherever the maker's control is not installed.

#include "driver/QuorvelLib_TLB.h"

#include <memory>

// A simulated register that keeps its state in the user's data folder and uses the computer's clock.
// Raises EOleException when that folder cannot be used.
std::unique_ptr<IQuorvelDispatch> CreateEmulator();
