/*
 * Decides whether the fiscal drive can make another document, makes it, and settles the ones
 * waiting for the OFD. CheckNextDocument only reads the drive, while IssueDocument changes it
 * without checking anything, so the check has to come first. OpenShift and CloseShift keep that
 * order and change the shift only once nothing can refuse any more. IssueDocument and
 * ConfirmAllDocuments share the count of waiting documents and the time of the oldest one.
 */
#include "emulator/Documents.h"

#include <cstdio>

namespace {

// The text is plain ASCII, so widening it char by char is enough; 5 March 2024, 9:07 gives
// "05.03.2024 09:07:00", 19 characters.
std::u16string MomentText(DeviceSeconds seconds) {
    const CivilTime t = ToCivilTime(seconds);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour,
                  t.minute, t.second);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

} // namespace

DeviceSeconds LastValidDay(const FiscalDriveState& drive, DeviceSeconds now) {
    // validUntil is filled in by StartFiscalMode, so during set-up the end is worked out from the
    // model instead.
    return drive.phase == FNPhase::Setup ? ValidUntil(drive.model, now) : drive.validUntil;
}

int64_t DaysLeft(const FiscalDriveState& drive, DeviceSeconds now) {
    // Each side is cut to whole days before subtracting, so the time of day plays no part: from
    // 23:59 to the next day's 00:00 counts as 1. The last valid day itself gives 0, which Expired
    // still accepts.
    return LastValidDay(drive, now) / kSecondsPerDay - now / kSecondsPerDay;
}

bool BlockedByOFD(const FiscalDriveState& drive, DeviceSeconds now) {
    return drive.oldestUnconfirmed && now - *drive.oldestUnconfirmed >= kOFDBlockDays * kSecondsPerDay;
}

Outcome CheckNextDocument(const FiscalDriveState& drive, DeviceSeconds now, NumbersKept kept) {
    // The subtraction is unsigned and relies on lastDocumentNumber never passing
    // kLastDocumentNumber; refusing at zero is what keeps it there.
    const uint32_t free = kLastDocumentNumber - drive.lastDocumentNumber;
    if (free == 0)
        return Refuse(ResultCode::DocumentNumbersExhausted);
    // An opening needs three free numbers: with 3 left it takes one and leaves two for the closing
    // reports, with 2 left it is refused.
    if (kept == NumbersKept::ForShiftAndFiscalModeClosing && free <= 2)
        return Refuse(ResultCode::DocumentNumbersExhausted,
                      u"свободных номеров " + std::u16string(free == 1 ? u"1" : u"2") +
                          u", они оставлены для отчетов о закрытии смены и фискального режима");
    // A registration report needs two free numbers, its own and the one it leaves.
    if (kept == NumbersKept::ForFiscalModeClosing && free <= 1)
        return Refuse(ResultCode::DocumentNumbersExhausted,
                      u"последний номер оставлен для отчета о закрытии фискального режима");
    // An equal time passes, so several documents may be made within one second.
    if (drive.lastDocumentTime && now < *drive.lastDocumentTime)
        return Refuse(ResultCode::DocumentBeforeLastOne, u"последний документ " +
                                                             MomentText(*drive.lastDocumentTime) +
                                                             u", часы ККТ " + MomentText(now));
    // A true answer means oldestUnconfirmed holds a value, so the message can read it.
    if (BlockedByOFD(drive, now))
        return Refuse(ResultCode::OFDConfirmationOverdue,
                      u"самый ранний неподтвержденный документ от " + MomentText(*drive.oldestUnconfirmed));
    return {};
}

bool SendsToOFD(const FiscalDriveState& drive) {
    // A drive without a registration record sends nothing, which is why the record must be in
    // place before its report is issued.
    return drive.lastRegistration && !(drive.lastRegistration->workMode & WorkModeBits::Autonomous);
}

IssuedDocument IssueDocument(FiscalDriveState& drive, DocumentKind kind, DeviceSeconds now,
                             const std::u16string& payload) {
    IssuedDocument document;
    document.number = ++drive.lastDocumentNumber;
    // The sign covers the number and the time, so the number has to be assigned first.
    document.fiscalSign = FiscalSignOf({drive.serialNumber, kind, document.number, now, payload});
    drive.lastDocumentTime = now;
    if (SendsToOFD(drive)) {
        ++drive.unconfirmedDocuments;
        // Only the first waiting document sets this time; overwriting it with each later one would
        // keep putting off the block.
        if (!drive.oldestUnconfirmed)
            drive.oldestUnconfirmed = now;
    }
    return document;
}

bool OFDLinkWorks(const DeviceState& state) {
    return state.fnSupported && SendsToOFD(state.fiscalDrive) && !state.tables.ofdServer.empty() &&
           !state.ofdSilent;
}

// Confirmation is all or nothing: a new document restarts the wait for the earlier ones too.
void ExchangeWithOFD(DeviceState& state, DeviceSeconds now) {
    FiscalDriveState& drive = state.fiscalDrive;
    if (drive.unconfirmedDocuments == 0 || !OFDLinkWorks(state))
        return;
    // The newest document is the last one the drive made; a clock set behind it waits for it.
    if (drive.lastDocumentTime && now - *drive.lastDocumentTime >= kOFDReplySeconds)
        ConfirmAllDocuments(drive);
}

void ConfirmAllDocuments(FiscalDriveState& drive) {
    drive.unconfirmedDocuments = 0;
    drive.oldestUnconfirmed.reset();
    // Only a drive whose fiscal mode is closed moves on; one still in use keeps its phase.
    if (drive.phase == FNPhase::ClosedAwaitingOFD)
        drive.phase = FNPhase::Closed;
}

Outcome OpenShift(DeviceState& state, DeviceSeconds now) {
    const FiscalDriveState& drive = state.fiscalDrive;
    if (!state.fnSupported)
        return Refuse(ResultCode::FNNotSupported);
    if (state.shift.open)
        return Refuse(ResultCode::ShiftOpen);
    if (drive.phase == FNPhase::Setup)
        return Refuse(ResultCode::FNNotRegistered);
    if (FiscalModeClosed(drive.phase))
        return Refuse(ResultCode::FNFiscalModeClosed);
    if (Expired(drive, now))
        return Refuse(ResultCode::FNExpired);
    // Opening a shift prints its report.
    if (state.fault == SimulatedFault::PaperOut)
        return Refuse(ResultCode::PaperOut);
    if (state.shift.lastClosedNumber >= kLastShiftNumber)
        return Refuse(ResultCode::ShiftNumbersExhausted);
    // This stays the last check, as everything after it changes the state.
    if (Outcome refused = CheckNextDocument(drive, now, NumbersKept::ForShiftAndFiscalModeClosing);
        !refused.Ok())
        return refused;
    state.shift.open = true;
    state.shift.openedAt = now;
    // The report's number and sign are not passed on to the caller.
    IssueDocument(state.fiscalDrive, DocumentKind::ShiftOpening, now);
    return {};
}

// Validity is not checked, so a shift outlasting the drive's last day can still be closed. On
// refusal the report is left untouched.
Outcome CloseShift(DeviceState& state, DeviceSeconds now, IssuedDocument& report) {
    if (!state.fnSupported)
        return Refuse(ResultCode::FNNotSupported);
    if (!state.shift.open)
        return Refuse(ResultCode::ShiftNotOpen);
    // Opening refuses the last number already; this keeps a state edited from outside from wrapping.
    if (state.shift.lastClosedNumber >= kLastShiftNumber)
        return Refuse(ResultCode::ShiftNumbersExhausted);
    // No numbers are held back here: the closing report may use one that OpenShift kept free.
    if (Outcome refused = CheckNextDocument(state.fiscalDrive, now); !refused.Ok())
        return refused;
    state.shift.open = false;
    ++state.shift.lastClosedNumber;
    report = IssueDocument(state.fiscalDrive, DocumentKind::ShiftClosing, now);
    return {};
}
