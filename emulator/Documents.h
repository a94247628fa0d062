#pragma once
// Issuing a document: the fiscal drive gives it the next number, stamps it with the device clock and
// signs it.

#include "emulator/DeviceState.h"
#include "emulator/FiscalSign.h"

#include <cstdint>
#include <string>

struct IssuedDocument {
    uint32_t number = 0;
    uint32_t fiscalSign = 0;
};

IssuedDocument IssueDocument(FiscalDriveState& drive, DocumentKind kind, DeviceSeconds now,
                             const std::u16string& payload = {});

// Opening a shift, as the settings dialog does it: kktreg itself never opens one.
IssuedDocument OpenShift(DeviceState& state, DeviceSeconds now);
// Closing the open shift with its report: the shift number goes up.
IssuedDocument CloseShift(DeviceState& state, DeviceSeconds now);
