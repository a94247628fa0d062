/*
 * Builds the starting state of a register and its fiscal drive, and works out how long a drive
 * stays valid. FactoryState relies on NewFiscalDrive, which takes its end date from ValidUntil.
 */
#include "emulator/DeviceState.h"

namespace {

constexpr char16_t kFactorySerialNumber[] = u"00107700001234";
constexpr char16_t kFactoryFNNumber[] = u"9961000100004321";

} // namespace

DeviceSeconds ValidUntil(FNModel model, DeviceSeconds start) {
    const CivilTime from = ToCivilTime(start);
    // Months are counted from zero so that the division carries years: 18 March 2025 plus 13 gives
    // 24315, which is 2026 remainder 3, so 18 April 2026.
    const int monthIndex = from.year * 12 + (from.month - 1) + static_cast<int>(model);
    CivilTime until{monthIndex / 12, monthIndex % 12 + 1, from.day};
    // 31 January plus one month is the last day of February; the clamp finds it by stepping back.
    while (ToCivilTime(ToDeviceSeconds(until)).month != until.month)
        --until.day;
    return ToDeviceSeconds(until);
}

FiscalDriveState NewFiscalDrive(std::u16string serialNumber, DeviceSeconds now, FNModel model) {
    FiscalDriveState drive;
    drive.serialNumber = std::move(serialNumber);
    drive.model = model;
    drive.phase = FNPhase::Setup;
    drive.validUntil = ValidUntil(model, now);
    drive.reregistrationsLeft = kReregistrationsPerDrive;
    return drive;
}

DeviceState FactoryState(DeviceSeconds now, FNModel model, int64_t clockOffset) {
    DeviceState state;
    state.serialNumber = kFactorySerialNumber;
    // The offset is only stored, not added to now: the drive's validity counts from now as given.
    state.clockOffset = clockOffset;
    state.fiscalDrive = NewFiscalDrive(kFactoryFNNumber, now, model);
    state.tables.ofdPort = 7790;
    state.tables.ofdTimeout = 60;
    return state;
}
