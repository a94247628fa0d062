#pragma once
// What the trainer's hands do to the register through the settings dialog, as changes of its state:
// putting a drive in, setting the clock, silencing the OFD and ageing its waiting documents, the factory
// reset. Each either refuses and changes nothing, or leaves a state the register would load again.

#include "emulator/DeviceState.h"
#include "emulator/ResultCodes.h"

#include <string>

// Puts a drive into the register in place of the present one, which is kept with everything it holds.
// A drive this register had goes back as it was taken out, unless the state it makes is one the load
// check refuses: a drive registered with another registration than the register's present one (56);
// any other number is a new drive of the given model.
Outcome InstallDrive(DeviceState& state, DeviceSeconds now, const std::u16string& number, FNModel model);
// Whether the register has had a drive of this number, the present one included.
bool DriveWasUsed(const DeviceState& state, const std::u16string& number);
// Sets the register's clock that many seconds from the computer's UTC time; only with the shift closed,
// since a shift's 24 hours are counted on it.
Outcome SetClockOffset(DeviceState& state, int64_t offset);
// Makes the oldest waiting document so many days old, never older than the drive's fiscal mode.
Outcome AgeUnconfirmed(DeviceState& state, DeviceSeconds now, int32_t days);
Outcome SetOFDSilent(DeviceState& state, bool silent);
// The register as it left the factory with a new drive of the given model; its clock stays as set.
void ResetToFactory(DeviceState& state, DeviceSeconds now, FNModel model);

bool IsFNNumber(const std::u16string& number);
