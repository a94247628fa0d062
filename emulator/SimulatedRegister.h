#pragma once
// The simulated register behind the driver contract. Every method call runs on a copy of the device
// state and of the properties; the copy becomes the device's only when the call succeeds and the new
// state is saved, so a refused call or a failed save leaves everything as it was.

#include "driver/QuorvelLib_TLB.h"
#include "emulator/DeviceClock.h"
#include "emulator/DeviceLock.h"
#include "emulator/EmulatorSettings.h"
#include "emulator/PropertyBag.h"
#include "emulator/RegisterCall.h"
#include "emulator/StateFile.h"

#include <filesystem>
#include <functional>
#include <string>

struct EmulatorOptions {
    // Where the state file and the lock file live; empty: the user's data folder.
    std::filesystem::path dataFolder;
    // The computer's UTC clock; empty: the system's.
    DeviceClock clock;
    // Time that has passed, in seconds from any start, counting while the computer sleeps; a step of the
    // computer's clock that this does not show is the clock set by hand. Empty: the system's, or the
    // given clock itself when a clock is given.
    DeviceClock elapsed;
    // The computer's distance from UTC, which a new register's clock and an old file's take; empty: the
    // system's, or 0 when a clock is given.
    LocalOffsetFunction localOffset;
    // How the lock on the device is taken; empty: the OS lock. Tests make it fail here.
    DeviceLock::LockCall lockCall;
    // How the state file's bytes are written; empty: plainly. Tests interrupt writes here.
    StateFile::WriteBytes writeBytes;
    // Where a notice for the user goes besides the settings dialog, once, at the first call; empty: the
    // notice hook the GUI installed, or standard error without one.
    std::function<void(const std::u16string&)> report;
};

class SimulatedRegister : public IQuorvelDispatch, public EmulatorSettings {
public:
    // Raises EOleException when the data folder or the lock file cannot be made.
    explicit SimulatedRegister(EmulatorOptions options = {});

    OleVariant GetProperty(int32_t dispId) override;
    void SetProperty(int32_t dispId, const OleVariant& value) override;
    int32_t CallMethod(std::string_view name) override;

    const DeviceState& State() const override { return FState; }
    Outcome SetFNSupported(bool supported) override;
    Outcome OpenShift() override;
    Outcome ReplaceFiscalDrive(const std::u16string& number, FNModel model = kDefaultFNModel) override;
    std::u16string SuggestedFNNumber() const override;
    Outcome DeliverToOFD() override;
    Outcome SetOFDSilentDays(int32_t days) override;
    Outcome SetOFDSilent(bool silent) override;
    DeviceSeconds RegisterTime() const override;
    Outcome SetRegisterTime(DeviceSeconds time) override;
    Outcome SetRegisterTimeToComputer() override;
    Outcome ResetToFactory(FNModel model = kDefaultFNModel) override;
    Outcome SetFault(SimulatedFault fault) override;
    std::u16string StateFileNotice() const override { return FNotice; }
    std::u16string StateFilePath() const override { return FStateFile.Path().u16string(); }

private:
    Outcome Call(std::string_view name);
    Outcome ShowProperties();
    Outcome RunMethod(RegisterMethod method);
    Outcome Change(const std::function<Outcome(DeviceState&, DeviceSeconds)>& change);
    Outcome Commit(DeviceState state);
    // Brings the state up to the present before a call or a change: a step of the computer's clock taken
    // into the register's offset, and the documents the OFD has confirmed since.
    Outcome Settle();
    void FollowComputerClock();
    // Takes the device if this emulator does not hold it yet, and then reads its state; refused while
    // another program holds it (busy) or when the lock cannot be taken at all.
    Outcome TakeDevice();
    // The register's clock on the present state.
    DeviceSeconds Now() const;
    void LoadState();
    void TellPendingNotice();

    EmulatorOptions FOptions;
    std::filesystem::path FLockPath;
    DeviceLock FLock;
    StateFile FStateFile;
    DeviceState FState;
    PropertyBag FProperties;
    std::u16string FNotice;
    bool FNoticePending = false;
    // The computer's clock and the elapsed time when last looked at, and the step of the computer's clock
    // not yet saved into the offset.
    DeviceSeconds FComputerTimeSeen = 0;
    DeviceSeconds FElapsedSeen = 0;
    int64_t FClockShift = 0;
};
