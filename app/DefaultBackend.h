#pragma once
// The program's choice of the control behind the driver: the simulated register, or on a Windows build
// with the COM backend the maker's installed control under its ProgID. The choice is a build option and
// lives here, at the program's top, so that the driver layer knows only the contract. The ProgID is a
// build option too, which the environment variable KKTREG_PROGID overrides for the whole run, or, where
// neither is set or registered, the driver is found by the contract; so is
// the run-time licence key for a licensed control (empty by default; see app/BuiltLicenceKey.h), which
// KKTREG_LICENSE_KEY overrides.

#include "driver/QuorvelLib_TLB.h"

#include <memory>

std::unique_ptr<IQuorvelDispatch> CreateDefaultBackend();

#if defined(KKT_DRIVER_BACKEND_COM)
#include <cstdint>
#include <functional>
#include <string>
// The ProgID the COM backend creates: KKTREG_PROGID as it was at the first call; else the build's where
// it is registered; else the one installed class found by the contract (see driver/com/DriverSearch.h).
// Raises EOleException when several are found, naming them.
std::u16string DriverProgId();
// The run-time licence key the COM backend passes to a licensed control: KKTREG_LICENSE_KEY, whole, as it
// was at the first call, else the build's; empty when there is none.
std::u16string DriverLicenceKey();
// The window the installed control's dialogs belong to, asked for whenever the control wants it, from
// its client site on (the main window makes its native window before it makes the control, for a control
// that asks only then). 0 means none yet.
void SetControlOwnerWindow(std::function<std::uintptr_t()> ownerWindow);
#endif
