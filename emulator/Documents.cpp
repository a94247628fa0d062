#include "emulator/Documents.h"

IssuedDocument IssueDocument(FiscalDriveState& drive, DocumentKind kind, DeviceSeconds now,
                             const std::u16string& payload) {
    IssuedDocument document;
    document.number = ++drive.lastDocumentNumber;
    document.fiscalSign = FiscalSignOf({drive.serialNumber, kind, document.number, now, payload});
    drive.lastDocumentTime = now;
    return document;
}

IssuedDocument OpenShift(DeviceState& state, DeviceSeconds now) {
    state.shift.open = true;
    state.shift.openedAt = now;
    return IssueDocument(state.fiscalDrive, DocumentKind::ShiftOpening, now);
}

IssuedDocument CloseShift(DeviceState& state, DeviceSeconds now) {
    state.shift.open = false;
    ++state.shift.lastClosedNumber;
    return IssueDocument(state.fiscalDrive, DocumentKind::ShiftClosing, now);
}
