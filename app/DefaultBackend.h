#pragma once
// The program's choice of the control behind the driver: the simulated register, or on a Windows build
// with the COM backend the maker's installed control under its ProgID. The choice is a build option and
// lives here, at the program's top, so that the driver layer knows only the contract.

#include "driver/QuorvelLib_TLB.h"

#include <memory>

std::unique_ptr<IQuorvelDispatch> CreateDefaultBackend();
