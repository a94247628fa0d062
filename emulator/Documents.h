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

// Document numbers the register keeps free after a document, so that whatever it starts can still be
// ended: an opened shift needs its closing report, and a registered drive its fiscal-mode closing report.
enum class NumbersKept { None, ForFiscalModeClosing, ForShiftAndFiscalModeClosing };

// Whether the drive can make its next document now: it has a number left (and the numbers kept after
// it), the clock has not gone back behind its last document (a drive's documents never go back in time),
// and no document has waited for the OFD's confirmation so long that the drive has stopped.
Outcome CheckNextDocument(const FiscalDriveState& drive, DeviceSeconds now,
                          NumbersKept kept = NumbersKept::None);
// Whether the oldest unconfirmed document has waited kOFDBlockDays or more.
bool BlockedByOFD(const FiscalDriveState& drive, DeviceSeconds now);

// Documents of a drive registered without autonomous mode go to the OFD.
bool SendsToOFD(const FiscalDriveState& drive);

// The caller has checked CheckNextDocument first.
IssuedDocument IssueDocument(FiscalDriveState& drive, DocumentKind kind, DeviceSeconds now,
                             const std::u16string& payload = {});

// The OFD confirms every document it was sent; a closed drive then has handed over all its data.
void ConfirmAllDocuments(FiscalDriveState& drive);
// Whether the register reaches the OFD: its drive sends documents, the OFD's server is set in table 19,
// and the trainer has not made the OFD fall silent.
bool OFDLinkWorks(const DeviceState& state);
// What the link has done by now on its own: the waiting documents are confirmed kOFDReplySeconds after
// the newest of them was made, on the register's clock.
void ExchangeWithOFD(DeviceState& state, DeviceSeconds now);

// Opening a shift, as the settings dialog does it: kktreg itself never opens one. Refused unless the
// register works with a drive that is in its fiscal mode, valid, has paper for the opening report, and
// has numbers left for the shift, its closing report and the fiscal-mode closing report.
Outcome OpenShift(DeviceState& state, DeviceSeconds now);
// Closing the open shift with its report: the shift number goes up, never past the last one.
Outcome CloseShift(DeviceState& state, DeviceSeconds now, IssuedDocument& report);

// The drive's last valid day: its validity starts at registration, so a drive still in its set-up phase
// would be valid for its whole period from today.
DeviceSeconds LastValidDay(const FiscalDriveState& drive, DeviceSeconds now);
// Days from the clock's day to the drive's last valid day; negative once it has passed.
int64_t DaysLeft(const FiscalDriveState& drive, DeviceSeconds now);
inline bool Expired(const FiscalDriveState& drive, DeviceSeconds now) {
    return DaysLeft(drive, now) < 0;
}
