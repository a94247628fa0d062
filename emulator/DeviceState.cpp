#include "emulator/DeviceState.h"

namespace {

constexpr char16_t kFactorySerialNumber[] = u"00107700001234";
constexpr char16_t kFactoryFNNumber[] = u"9961000100004321";

} // namespace

FiscalDriveState NewFiscalDrive(std::u16string serialNumber, DeviceSeconds now) {
    FiscalDriveState drive;
    drive.serialNumber = std::move(serialNumber);
    drive.phase = FNPhase::Setup;
    drive.validUntil = (now / kSecondsPerDay + kDriveValidityDays) * kSecondsPerDay;
    drive.reregistrationsLeft = kReregistrationsPerDrive;
    return drive;
}

DeviceState FactoryState(DeviceSeconds now) {
    DeviceState state;
    state.serialNumber = kFactorySerialNumber;
    state.fiscalDrive = NewFiscalDrive(kFactoryFNNumber, now);
    state.tables.ofdPort = 7790;
    state.tables.ofdTimeout = 60;
    return state;
}
