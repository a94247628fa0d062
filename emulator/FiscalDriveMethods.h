#pragma once
// The methods of the contract that concern the fiscal drive: its status, version and validity, the
// registration and re-registration reports, their results, and closing the fiscal mode.

#include "emulator/RegisterCall.h"

#include <cstdint>

namespace FiscalDriveMethods {
Outcome FNGetStatus(RegisterCall& call);
Outcome FNGetVersion(RegisterCall& call);
Outcome FNGetExpirationTime(RegisterCall& call);
Outcome FNBuildRegistrationReport(RegisterCall& call);
Outcome FNBuildReregistrationReport(RegisterCall& call);
Outcome FNGetFiscalizationResult(RegisterCall& call);
Outcome FNCloseFiscalMode(RegisterCall& call);
} // namespace FiscalDriveMethods

// Warning flags of FNGetStatus (this drive's own bits).
namespace FNWarning {
inline constexpr int32_t ValidityEndsWithin30Days = 0x01;
inline constexpr int32_t ValidityEndsWithin3Days = 0x02;
inline constexpr int32_t ValidityEnded = 0x04;
} // namespace FNWarning

int32_t FNWarningFlags(const FiscalDriveState& drive, DeviceSeconds now);
