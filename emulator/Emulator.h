#pragma once
// The simulated register: a register of our own design behind the driver contract.

#include "driver/QuorvelLib_TLB.h"

#include <memory>

std::unique_ptr<IQuorvelDispatch> CreateEmulator();
