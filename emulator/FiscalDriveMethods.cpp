#include "emulator/FiscalDriveMethods.h"

#include "emulator/DeviceIdentity.h"
#include "emulator/Documents.h"
#include "emulator/RegistrationChecks.h"

#include "platform/runtime/SysUtils.h"

namespace {

int64_t DaysLeft(const FiscalDriveState& drive, DeviceSeconds now) {
    return drive.validUntil / kSecondsPerDay - now / kSecondsPerDay;
}

bool Expired(const FiscalDriveState& drive, DeviceSeconds now) {
    return DaysLeft(drive, now) < 0;
}

// The checks in the order a register makes them: first whether the device can make the document at
// all, then the data the engineer entered.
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

// Re-registration and closing need a drive in its fiscal mode.
Outcome RequireFiscalMode(const FiscalDriveState& drive) {
    if (drive.phase == FNPhase::Setup)
        return Refuse(ResultCode::FNNotRegistered);
    if (drive.phase == FNPhase::Closed)
        return Refuse(ResultCode::FNFiscalModeClosed);
    return {};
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

Outcome CheckRegistrationData(const RegistrationData& data, const DeviceState& state) {
    return FirstRefusal({CheckINN(data.inn), CheckRNM(data.rnm, data.inn, state.serialNumber),
                         CheckTaxSystem(data.taxType), CheckWorkMode(data.workMode)});
}

// The drive records the registration, the register takes its data into table 18, and the caller reads
// the document's number and fiscal sign.
void Register(RegisterCall& call, const RegistrationData& data, int32_t reasonCode, DocumentKind kind) {
    DeviceState& state = call.state;
    const std::u16string payload = data.inn + u"|" + data.rnm + u"|" + IntToStr(data.taxType) + u"|" +
                                   IntToStr(data.workMode) + u"|" + IntToStr(reasonCode);
    const IssuedDocument document = IssueDocument(state.fiscalDrive, kind, call.now, payload);
    state.fiscalDrive.lastRegistration =
        RegistrationRecord{data.inn,   data.rnm, data.taxType,    data.workMode,
                           reasonCode, call.now, document.number, document.fiscalSign};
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
    if (daysLeft <= 30)
        flags |= FNWarning::ValidityEndsWithin30Days;
    if (daysLeft <= 3)
        flags |= FNWarning::ValidityEndsWithin3Days;
    if (daysLeft < 0)
        flags |= FNWarning::ValidityEnded;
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
    call.properties.SetDate(DispId::Date, DatePartOf(drive.validUntil));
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
        Check(drive.phase == FNPhase::Closed, ResultCode::FNFiscalModeClosed),
        Check(call.state.shift.open, ResultCode::ShiftOpen),
        Check(Expired(drive, call.now), ResultCode::FNExpired),
        CheckRegistrationData(data, call.state),
    });
    if (!refused.Ok())
        return refused;
    call.state.fiscalDrive.phase = FNPhase::Fiscal;
    // The drive's validity runs from its registration.
    call.state.fiscalDrive.validUntil = (call.now / kSecondsPerDay + kDriveValidityDays) * kSecondsPerDay;
    Register(call, data, 0, DocumentKind::Registration);
    return {};
}

Outcome FNBuildReregistrationReport(RegisterCall& call) {
    const FiscalDriveState& drive = call.state.fiscalDrive;
    const RegistrationData data = RegistrationDataFrom(call.properties);
    const int32_t reasonCode = call.properties.Int(DispId::RegistrationReasonCode);
    const Outcome refused = FirstRefusal({
        RequireSupport(call),
        RequireFiscalMode(drive),
        Check(call.state.shift.open, ResultCode::ShiftOpen),
        Check(Expired(drive, call.now), ResultCode::FNExpired),
        Check(drive.reregistrationsLeft <= 0, ResultCode::NoReregistrationsLeft),
        CheckRegistrationData(data, call.state),
        CheckReasonCode(reasonCode),
    });
    if (!refused.Ok())
        return refused;
    --call.state.fiscalDrive.reregistrationsLeft;
    ++call.state.fiscalDrive.reregistrationsMade;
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
    });
    if (!refused.Ok())
        return refused;
    call.state.fiscalDrive.phase = FNPhase::Closed;
    const IssuedDocument document =
        IssueDocument(call.state.fiscalDrive, DocumentKind::FiscalModeClosing, call.now);
    call.properties.SetUInt(DispId::DocumentNumber, document.number);
    call.properties.SetUInt(DispId::FiscalSign, document.fiscalSign);
    return {};
}

} // namespace FiscalDriveMethods
