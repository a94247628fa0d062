#pragma once
// The methods of the contract that concern the register itself: its identity and status, model
// parameters, the shift report and tables 18 and 19.

#include "emulator/RegisterCall.h"

namespace DeviceMethods {
Outcome GetDeviceMetrics(RegisterCall& call);
Outcome GetECRStatus(RegisterCall& call);
Outcome ReadModelParamValue(RegisterCall& call);
Outcome PrintReportWithCleaning(RegisterCall& call);
Outcome ReadTable(RegisterCall& call);
Outcome WriteTable(RegisterCall& call);
} // namespace DeviceMethods
