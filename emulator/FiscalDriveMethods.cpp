#include "emulator/FiscalDriveMethods.h"

#include "emulator/DeviceIdentity.h"
#include "emulator/Documents.h"
#include "emulator/RegistrationChecks.h"

#include "platform/runtime/SysUtils.h"

namespace {

// The checks in the order a register makes them: first whether the device can make the document at
// all, then the data the engineer entered. Every check in the list is evaluated before the first refusal
// is picked, so a check must only look: none may change the state, the properties or anything else.
Outcome FirstRefusal(std::initializer_list<Outcome> checks) {
    for (const Outcome& check : checks)
        if (!check.Ok())
            return check;
    return {};
}

Outcome Check(bool refused, ResultCode code) {
    return refused ? Refuse(code) : Outcome{};
}

Outcome RequireSupport(const RegisterCall& call) {
    return Check(!call.state.fnSupported, ResultCode::FNNotSupported);
}

// Closing needs a drive in its fiscal mode.
Outcome RequireFiscalMode(const FiscalDriveState& drive) {
    if (drive.phase == FNPhase::Setup)
        return Refuse(ResultCode::FNNotRegistered);
    if (FiscalModeClosed(drive.phase))
        return Refuse(ResultCode::FNFiscalModeClosed);
    return {};
}

// The register keeps its own registration in table 18; it outlives the drive it was made with.
bool RegisterWasRegistered(const DeviceState& state) {
    return !state.tables.rnm.empty();
}

// A re-registration continues the registration on the drive it was made with, except for the reason
// "replacement of the drive", which continues it on a new drive that has not been registered yet.
constexpr int32_t kReasonDriveReplaced = 1;

Outcome CheckReregistrationFitsTheDrive(const DeviceState& state, int32_t reasonCode) {
    const FiscalDriveState& drive = state.fiscalDrive;
    if (FiscalModeClosed(drive.phase))
        return Refuse(ResultCode::FNFiscalModeClosed);
    const bool newDrive = drive.phase == FNPhase::Setup;
    if (reasonCode == kReasonDriveReplaced) {
        if (!newDrive)
            return Refuse(ResultCode::FNNotReplaced);
        if (!RegisterWasRegistered(state))
            return Refuse(ResultCode::NeverRegistered);
        return {};
    }
    return Check(newDrive, ResultCode::FNNotRegistered);
}

struct RegistrationData {
    std::u16string inn;
    std::u16string rnm;
    int32_t taxType = 0;
    int32_t workMode = 0;
};

RegistrationData RegistrationDataFrom(const PropertyBag& p) {
    return {p.Str(DispId::INN), p.Str(DispId::KKTRegistrationNumber), p.Int(DispId::TaxType),
            p.Int(DispId::WorkMode)};
}

// Work modes and settings that a register refuses together.
Outcome CheckWorkModeFitsTheSettings(int32_t workMode, const TableValues& tables) {
    const bool autonomous = workMode & WorkModeBits::Autonomous;
    if (autonomous && (workMode & WorkModeBits::Encryption))
        return Refuse(ResultCode::EncryptionInAutonomousMode);
    if (!autonomous && tables.ofdInn.empty())
        return Refuse(ResultCode::NoOFDINN);
    return {};
}

// The registration report names the user and the address where the register takes payments; the
// register takes both from table 18, where the engineer writes them before registering.
Outcome CheckOwnerNamed(const TableValues& tables) {
    if (tables.user.empty())
        return Refuse(ResultCode::NoUserName);
    if (tables.address.empty())
        return Refuse(ResultCode::NoSettlementAddress);
    return {};
}

Outcome CheckRegistrationData(const RegistrationData& data, const DeviceState& state) {
    return FirstRefusal({CheckINN(data.inn), CheckRNM(data.rnm, data.inn, state.serialNumber),
                         CheckTaxSystem(data.taxType), CheckWorkMode(data.workMode),
                         CheckWorkModeFitsTheSettings(data.workMode, state.tables),
                         CheckOwnerNamed(state.tables)});
}

// The owner and the register's number stay what the registration made them; a new owner closes the
// fiscal mode and registers anew.
Outcome CheckSameOwnerAndNumber(const RegistrationData& data, const DeviceState& state) {
    if (data.inn != state.tables.inn)
        return Refuse(ResultCode::INNDiffersFromRegistration, u"зарегистрирован ИНН " + state.tables.inn);
    if (data.rnm != state.tables.rnm)
        return Refuse(ResultCode::RNMDiffersFromRegistration, u"зарегистрирован РНМ " + state.tables.rnm);
    return {};
}

// The fiscal mode begins: the drive's key validity counts from now, whenever it was installed.
void StartFiscalMode(FiscalDriveState& drive, DeviceSeconds now) {
    drive.phase = FNPhase::Fiscal;
    drive.fiscalizedAt = now;
    drive.validUntil = ValidUntil(drive.model, now);
}

// The drive records the registration, the register takes its data into table 18, and the caller reads
// the document's number and fiscal sign. The record comes first: whether the document goes to the OFD
// depends on the work mode it sets.
void Register(RegisterCall& call, const RegistrationData& data, int32_t reasonCode, DocumentKind kind) {
    DeviceState& state = call.state;
    FiscalDriveState& drive = state.fiscalDrive;
    // Each registration report uses up one of the drive's, the registration itself included.
    --drive.reregistrationsLeft;
    ++drive.reregistrationsMade;
    drive.lastRegistration =
        RegistrationRecord{data.inn, data.rnm, data.taxType, data.workMode, reasonCode, call.now, 0, 0};
    const std::u16string payload = data.inn + u"|" + data.rnm + u"|" + IntToStr(data.taxType) + u"|" +
                                   IntToStr(data.workMode) + u"|" + IntToStr(reasonCode);
    const IssuedDocument document = IssueDocument(drive, kind, call.now, payload);
    drive.lastRegistration->documentNumber = document.number;
    drive.lastRegistration->fiscalSign = document.fiscalSign;
    state.tables.inn = data.inn;
    state.tables.rnm = data.rnm;
    state.tables.taxType = data.taxType;
    state.tables.workMode = data.workMode;
    call.properties.SetUInt(DispId::DocumentNumber, document.number);
    call.properties.SetUInt(DispId::FiscalSign, document.fiscalSign);
}

} // namespace

int32_t FNWarningFlags(const FiscalDriveState& drive, DeviceSeconds now) {
    const int64_t daysLeft = DaysLeft(drive, now);
    int32_t flags = 0;
    if (daysLeft <= 3)
        flags |= FNWarning::UrgentReplacement;
    if (daysLeft <= 30)
        flags |= FNWarning::ResourceRunningOut;
    if (drive.lastDocumentNumber >= kArchiveAlmostFullAt)
        flags |= FNWarning::ArchiveAlmostFull;
    if (drive.oldestUnconfirmed && now - *drive.oldestUnconfirmed >= kOFDReplyOverdueDays * kSecondsPerDay)
        flags |= FNWarning::OFDReplyOverdue;
    return flags;
}

namespace FiscalDriveMethods {

Outcome FNGetStatus(RegisterCall& call) {
    if (Outcome refused = RequireSupport(call); !refused.Ok())
        return refused;
    const FiscalDriveState& drive = call.state.fiscalDrive;
    PropertyBag& p = call.properties;
    p.SetInt(DispId::FNLifeState, static_cast<int32_t>(drive.phase));
    // Every document is made and closed within one call, so none is ever open in between.
    p.SetInt(DispId::FNCurrentDocument, 0);
    p.SetInt(DispId::FNDocumentData, 0);
    p.SetInt(DispId::FNSessionState, call.state.shift.open ? 1 : 0);
    p.SetInt(DispId::FNWarningFlags, FNWarningFlags(drive, call.now));
    // A drive that has made no document yet reports the date-time zero.
    const DeviceSeconds last = drive.lastDocumentTime.value_or(0);
    p.SetDate(DispId::Date, DatePartOf(last));
    p.SetDate(DispId::Time, TimePartOf(last));
    p.SetStr(DispId::SerialNumber, drive.serialNumber);
    p.SetUInt(DispId::DocumentNumber, drive.lastDocumentNumber);
    return {};
}

Outcome FNGetVersion(RegisterCall& call) {
    if (Outcome refused = RequireSupport(call); !refused.Ok())
        return refused;
    call.properties.SetStr(DispId::FNSoftVersion, DeviceIdentity::FNSoftVersion);
    call.properties.SetInt(DispId::FNSoftType, DeviceIdentity::FNSoftTypeSerial);
    return {};
}

Outcome FNGetExpirationTime(RegisterCall& call) {
    if (Outcome refused = RequireSupport(call); !refused.Ok())
        return refused;
    const FiscalDriveState& drive = call.state.fiscalDrive;
    call.properties.SetDate(DispId::Date, DatePartOf(LastValidDay(drive, call.now)));
    call.properties.SetInt(DispId::FreeRegistration, drive.reregistrationsLeft);
    call.properties.SetInt(DispId::RegistrationNumber, drive.reregistrationsMade);
    call.properties.SetStr(DispId::SerialNumber, drive.serialNumber);
    return {};
}

Outcome FNBuildRegistrationReport(RegisterCall& call) {
    const FiscalDriveState& drive = call.state.fiscalDrive;
    const RegistrationData data = RegistrationDataFrom(call.properties);
    const Outcome refused = FirstRefusal({
        RequireSupport(call),
        Check(drive.phase == FNPhase::Fiscal, ResultCode::FNAlreadyRegistered),
        Check(FiscalModeClosed(drive.phase), ResultCode::FNFiscalModeClosed),
        Check(call.state.shift.open, ResultCode::ShiftOpen),
        Check(Expired(drive, call.now), ResultCode::FNExpired),
        Check(drive.reregistrationsLeft <= 0, ResultCode::NoReregistrationsLeft),
        CheckNextDocument(drive, call.now, NumbersKept::ForFiscalModeClosing),
        CheckRegistrationData(data, call.state),
    });
    if (!refused.Ok())
        return refused;
    StartFiscalMode(call.state.fiscalDrive, call.now);
    Register(call, data, 0, DocumentKind::Registration);
    return {};
}

Outcome FNBuildReregistrationReport(RegisterCall& call) {
    const FiscalDriveState& drive = call.state.fiscalDrive;
    const RegistrationData data = RegistrationDataFrom(call.properties);
    const int32_t reasonCode = call.properties.Int(DispId::RegistrationReasonCode);
    const Outcome refused = FirstRefusal({
        RequireSupport(call),
        CheckReregistrationFitsTheDrive(call.state, reasonCode),
        Check(call.state.shift.open, ResultCode::ShiftOpen),
        Check(Expired(drive, call.now), ResultCode::FNExpired),
        Check(drive.reregistrationsLeft <= 0, ResultCode::NoReregistrationsLeft),
        CheckNextDocument(drive, call.now, NumbersKept::ForFiscalModeClosing),
        CheckRegistrationData(data, call.state),
        CheckSameOwnerAndNumber(data, call.state),
        CheckReasonCode(reasonCode),
    });
    if (!refused.Ok())
        return refused;
    FiscalDriveState& changed = call.state.fiscalDrive;
    // The replacement drive takes over the register's registration and starts its fiscal mode.
    if (changed.phase == FNPhase::Setup)
        StartFiscalMode(changed, call.now);
    Register(call, data, reasonCode, DocumentKind::Reregistration);
    return {};
}

Outcome FNGetFiscalizationResult(RegisterCall& call) {
    if (Outcome refused = RequireSupport(call); !refused.Ok())
        return refused;
    const auto& record = call.state.fiscalDrive.lastRegistration;
    if (!record)
        return Refuse(ResultCode::NoRegistrationData);
    PropertyBag& p = call.properties;
    p.SetStr(DispId::INN, record->inn);
    p.SetStr(DispId::KKTRegistrationNumber, record->rnm);
    p.SetInt(DispId::TaxType, record->taxType);
    p.SetInt(DispId::WorkMode, record->workMode);
    p.SetInt(DispId::RegistrationReasonCode, record->reasonCode);
    p.SetDate(DispId::Date, DatePartOf(record->time));
    p.SetDate(DispId::Time, TimePartOf(record->time));
    p.SetUInt(DispId::DocumentNumber, record->documentNumber);
    p.SetUInt(DispId::FiscalSign, record->fiscalSign);
    return {};
}

Outcome FNCloseFiscalMode(RegisterCall& call) {
    const Outcome refused = FirstRefusal({
        RequireSupport(call),
        RequireFiscalMode(call.state.fiscalDrive),
        Check(call.state.shift.open, ResultCode::ShiftOpen),
        CheckNextDocument(call.state.fiscalDrive, call.now),
    });
    if (!refused.Ok())
        return refused;
    FiscalDriveState& drive = call.state.fiscalDrive;
    const IssuedDocument document = IssueDocument(drive, DocumentKind::FiscalModeClosing, call.now);
    // The closing report itself goes to the OFD too; in autonomous mode nothing is owed.
    drive.phase = drive.unconfirmedDocuments > 0 ? FNPhase::ClosedAwaitingOFD : FNPhase::Closed;
    call.properties.SetUInt(DispId::DocumentNumber, document.number);
    call.properties.SetUInt(DispId::FiscalSign, document.fiscalSign);
    return {};
}

} // namespace FiscalDriveMethods
