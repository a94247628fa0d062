#pragma once
// The control's own type information against the contract: every property's dispatch identifier must
// carry the property's name there (case ignored), since writing another property of a fiscal device by
// mistake is the worst thing the program could do. A control without type information is taken as it is.

#include <oaidl.h>

#include <string>

// Raises EOleException naming the first property of the contract that differs, and the ProgID.
void CheckContract(IDispatch& control, const std::u16string& progId);
