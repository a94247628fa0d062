/*
 * Applies the settings dialog's changes directly to the DeviceState it is given. Each function
 * that can refuse does so before its first assignment, so a refusal leaves that state unchanged.
 * Drives the register has had are remembered in two ways: removedDrives keeps them whole, ready to
 * go back, while usedDriveNumbers keeps only their numbers. SimulatedRegister runs these functions
 * on a copy and saves the result.
 */
#include "emulator/SettingsChanges.h"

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

// A registered drive belongs to the registration it was made with: the register takes it back only while
// it holds that registration (the same RNM).
Outcome CheckDriveFitsTheRegister(const FiscalDriveState& drive, const DeviceState& state) {
    // A drive that has no registration fits whatever RNM the register holds.
    if (!drive.lastRegistration || drive.lastRegistration->rnm == state.tables.rnm)
        return {};
    return Refuse(ResultCode::FNRegisteredElsewhere,
                  u"ФН " + drive.serialNumber + u" зарегистрирован с РНМ " + drive.lastRegistration->rnm);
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
    // The iterator stays valid for the swap below, since the list grows only in the branch that
    // does not use it.
    const auto removed = FindRemoved(state, number);
    if (removed != state.removedDrives.end())
        if (Outcome refused = CheckDriveFitsTheRegister(removed->drive, state); !refused.Ok())
            return refused;
    if (state.shift.open)
        return Refuse(ResultCode::ShiftOpen);
    // Copied before the installed drive is overwritten. The last closed shift number travels with
    // its drive, so a returning drive resumes its own count and a new one starts at 0.
    RemovedDrive takenOut{state.fiscalDrive, state.shift.lastClosedNumber};
    if (removed != state.removedDrives.end()) {
        // The returning drive is copied out first, then its slot takes the drive just removed, so
        // the list keeps its length and holds no duplicate.
        state.fiscalDrive = removed->drive;
        state.shift.lastClosedNumber = removed->lastClosedShift;
        *removed = std::move(takenOut);
    } else {
        state.fiscalDrive = NewFiscalDrive(number, now, model);
        state.shift.lastClosedNumber = 0;
        state.removedDrives.push_back(std::move(takenOut));
    }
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
