#pragma once
// The maker's installed driver control behind the contract: created from its ProgID, in process or as a
// local server, hosted as an OLE control container hosts it (see ControlHost), checked against the
// contract where it offers type information, properties read and written by their dispatch identifiers
// and converted to the contract's kind of each, methods called by name.

#include "driver/QuorvelLib_TLB.h"
#include "driver/com/ClientSite.h"

#include <memory>
#include <string>

// Initialises OLE for the calling thread, then creates the control; a licensed class that the machine
// holds no full licence for is created with the run-time licence key given, else with the one the class
// gives. A control that is not installed, not licensed, cannot be loaded or initialised, or does not
// match the contract raises EOleException naming the ProgID. The control's dialogs belong to the window
// the source gives when the control asks.
std::unique_ptr<IQuorvelDispatch> CreateComDispatch(const std::u16string& progId,
                                                    const std::u16string& licenceKey = {},
                                                    OwnerWindowSource ownerWindow = {});
