#pragma once
// The maker's installed driver control behind the contract: created in process from its ProgID,
// properties read and written by their dispatch identifiers, methods called by name.

#include "driver/QuorvelLib_TLB.h"

#include <memory>
#include <string>

// Initialises OLE for the calling thread, then creates the control. A control that is not installed
// (or cannot be loaded) raises EOleException with the system's text.
std::unique_ptr<IQuorvelDispatch> CreateComDispatch(const std::u16string& progId);
