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

// Warning flags of FNGetStatus, the bits every fiscal drive reports: engineers read them as raw hex.
namespace FNWarning {
inline constexpr int32_t UrgentReplacement = 0x01;  // 3 days of validity or less left
inline constexpr int32_t ResourceRunningOut = 0x02; // 30 days of validity or less left
inline constexpr int32_t ArchiveAlmostFull = 0x04;  // 90 % of the archive used
inline constexpr int32_t OFDReplyOverdue = 0x08;    // the oldest unconfirmed document waits too long
} // namespace FNWarning

int32_t FNWarningFlags(const FiscalDriveState& drive, DeviceSeconds now);
