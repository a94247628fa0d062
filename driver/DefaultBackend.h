#pragma once
// The control that CreateDriver makes unless a test installs another: the simulated register, or on a
// Windows build with the COM backend the maker's installed control.

#include "driver/QuorvelLib_TLB.h"

#include <memory>

std::unique_ptr<IQuorvelDispatch> CreateDefaultBackend();
