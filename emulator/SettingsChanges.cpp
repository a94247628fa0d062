#include "emulator/SettingsChanges.h"

#include "emulator/StateCheck.h"

#include "platform/runtime/SysUtils.h"

#include <algorithm>

bool IsFNNumber(const std::u16string& number) {
    return number.size() == 16 &&
           std::all_of(number.begin(), number.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

namespace {

std::vector<RemovedDrive>::iterator FindRemoved(DeviceState& state, const std::u16string& number) {
    return std::find_if(state.removedDrives.begin(), state.removedDrives.end(),
                        [&](const RemovedDrive& removed) { return removed.drive.serialNumber == number; });
}

bool IsLegacyNumber(const DeviceState& state, const std::u16string& number) {
    return std::find(state.usedDriveNumbers.begin(), state.usedDriveNumbers.end(), number) !=
           state.usedDriveNumbers.end();
}

// Why the register does not take this drive back: the state it would make is one its own load check
// refuses. A drive registered with the register's present registration always fits; any other tells
// the trainer which registration it holds.
std::u16string PutBackRefusal(const FiscalDriveState& drive, const TableValues& tables,
                              const std::u16string& problem) {
    const std::u16string name = u"ФН " + drive.serialNumber;
    if (!drive.lastRegistration)
        return name + u": " + problem;
    const RegistrationRecord& r = *drive.lastRegistration;
    if (r.rnm != tables.rnm)
        return name + u" зарегистрирован с РНМ " + r.rnm;
    if (r.inn != tables.inn)
        return name + u" зарегистрирован с ИНН " + r.inn;
    if (r.taxType != tables.taxType || r.workMode != tables.workMode)
        return name + u" зарегистрирован с системой налогообложения " + IntToStr(r.taxType) +
               u" и режимом работы " + IntToStr(r.workMode) +
               u", а ККТ перерегистрирована с системой налогообложения " + IntToStr(tables.taxType) +
               u" и режимом работы " + IntToStr(tables.workMode);
    return name + u": " + problem;
}

// The register remembers a bounded number of drives: the one taken out longest ago leaves the list of
// drives with contents and keeps only its number, and the oldest numbers are forgotten in turn.
void Remember(DeviceState& state, RemovedDrive takenOut) {
    state.removedDrives.push_back(std::move(takenOut));
    if (state.removedDrives.size() > kMaxRemovedDrives) {
        state.usedDriveNumbers.push_back(state.removedDrives.front().drive.serialNumber);
        state.removedDrives.erase(state.removedDrives.begin());
    }
    if (state.usedDriveNumbers.size() > kMaxUsedDriveNumbers)
        state.usedDriveNumbers.erase(state.usedDriveNumbers.begin());
}

} // namespace

// Looks in all three places a number can be: the installed drive, the numbers kept alone and the
// drives kept whole.
bool DriveWasUsed(const DeviceState& state, const std::u16string& number) {
    return number == state.fiscalDrive.serialNumber || IsLegacyNumber(state, number) ||
           std::any_of(state.removedDrives.begin(), state.removedDrives.end(),
                       [&](const RemovedDrive& removed) { return removed.drive.serialNumber == number; });
}

Outcome InstallDrive(DeviceState& state, DeviceSeconds now, const std::u16string& number, FNModel model) {
    if (!IsFNNumber(number))
        return Refuse(ResultCode::InvalidFNNumber);
    if (number == state.fiscalDrive.serialNumber)
        return Refuse(ResultCode::FNAlreadyInstalled, u"ФН " + number);
    // What such a drive held was not kept: it went with its registration, wherever that is now.
    if (IsLegacyNumber(state, number))
        return Refuse(ResultCode::FNRegisteredElsewhere,
                      u"ФН " + number + u" снят с ККТ без сохранения его данных");
    const auto removed = FindRemoved(state, number);
    const bool putBack = removed != state.removedDrives.end();
    // A drive leaves the register only with the shift closed; the check below sees the state that follows.
    if (state.shift.open)
        return Refuse(ResultCode::ShiftOpen);
    DeviceState changed = state;
    RemovedDrive takenOut{state.fiscalDrive, state.shift.lastClosedNumber};
    if (putBack) {
        changed.fiscalDrive = removed->drive;
        changed.shift.lastClosedNumber = removed->lastClosedShift;
        changed.removedDrives.erase(changed.removedDrives.begin() + (removed - state.removedDrives.begin()));
    } else {
        changed.fiscalDrive = NewFiscalDrive(number, now, model);
        changed.shift.lastClosedNumber = 0;
    }
    Remember(changed, std::move(takenOut));
    // The register works on a drive only as the state it would load at its next start: one rule for the
    // drive put back and the register, the load check's own.
    if (std::u16string problem = StateProblem(changed); !problem.empty())
        return putBack ? Refuse(ResultCode::FNRegisteredElsewhere,
                                PutBackRefusal(removed->drive, state.tables, problem))
                       : Refuse(ResultCode::StateNotSaved, problem);
    state = std::move(changed);
    return {};
}

// The offset is added to the computer's clock: with the clock at 1000, a wanted time of 4600
// arrives here as 3600.
Outcome SetClockOffset(DeviceState& state, int64_t offset) {
    if (offset < -kMaxClockOffset || offset > kMaxClockOffset)
        return Refuse(ResultCode::ValueOutOfRange,
                      u"часы ККТ ставятся не дальше 100 лет от времени компьютера");
    if (state.shift.open)
        return Refuse(ResultCode::ShiftOpen, u"часы ККТ ставятся только при закрытой смене");
    state.clockOffset = offset;
    return {};
}

Outcome AgeUnconfirmed(DeviceState& state, DeviceSeconds now, int32_t days) {
    if (days < 0 || days > kMaxOFDSilentDays)
        return Refuse(ResultCode::ValueOutOfRange, u"от 0 до " + IntToStr(kMaxOFDSilentDays) + u" дней");
    FiscalDriveState& drive = state.fiscalDrive;
    // With nothing waiting there is no date to move, so the call succeeds without a change.
    if (drive.unconfirmedDocuments == 0)
        return {};
    // Say now is day 100 and 40 days are asked: the result is day 60, raised to 75 if the fiscal
    // mode began then. For 0 days it is day 100, lowered to 90 if the last document was made then.
    DeviceSeconds oldest = now - days * kSecondsPerDay;
    // A document made before the fiscal mode began, or after the newest one, never existed.
    if (drive.fiscalizedAt)
        oldest = std::max(oldest, *drive.fiscalizedAt);
    if (drive.lastDocumentTime)
        oldest = std::min(oldest, *drive.lastDocumentTime);
    drive.oldestUnconfirmed = oldest;
    return {};
}

Outcome SetOFDSilent(DeviceState& state, bool silent) {
    state.ofdSilent = silent;
    return {};
}

void ResetToFactory(DeviceState& state, DeviceSeconds now, FNModel model) {
    // The whole state is replaced; the old clock offset is read as an argument before the
    // assignment overwrites it.
    state = FactoryState(now, model, state.clockOffset);
}
