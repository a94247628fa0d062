#pragma once
// Issuing a document: the fiscal drive gives it the next number, stamps it with the device clock and
// signs it; unless the drive works in autonomous mode the document then waits for the OFD's receipt.

#include "emulator/DeviceState.h"
#include "emulator/FiscalSign.h"
#include "emulator/ResultCodes.h"

#include <cstdint>
#include <string>

struct IssuedDocument {
    uint32_t number = 0;
    uint32_t fiscalSign = 0;
};

// Whether the drive can make its next document now: it has a number left, and the clock has not gone
// back behind its last document (a drive's documents never go back in time).
Outcome CheckNextDocument(const FiscalDriveState& drive, DeviceSeconds now);

// Documents of a drive registered without autonomous mode go to the OFD.
bool SendsToOFD(const FiscalDriveState& drive);

// The caller has checked CheckNextDocument first.
IssuedDocument IssueDocument(FiscalDriveState& drive, DocumentKind kind, DeviceSeconds now,
                             const std::u16string& payload = {});

// The OFD confirms every document it was sent; a closed drive then has handed over all its data.
void ConfirmAllDocuments(FiscalDriveState& drive);

// Opening a shift, as the settings dialog does it: kktreg itself never opens one. Refused unless the
// drive is in its fiscal mode, valid, and has numbers left for the shift and its documents.
Outcome OpenShift(DeviceState& state, DeviceSeconds now);
// Closing the open shift with its report: the shift number goes up.
Outcome CloseShift(DeviceState& state, DeviceSeconds now, IssuedDocument& report);

// Days from the clock's day to the drive's last valid day; negative once it has passed.
int64_t DaysLeft(const FiscalDriveState& drive, DeviceSeconds now);
inline bool Expired(const FiscalDriveState& drive, DeviceSeconds now) {
    return DaysLeft(drive, now) < 0;
}
