#pragma once
// What the settings dialog of the simulated register may see and change. Each change is made and saved
// like a call of the device and answers like one; it works whatever fault is being simulated, since the
// dialog stands for the engineer's hands on the device, not for the link to it.

#include "emulator/DeviceState.h"
#include "emulator/ResultCodes.h"

#include <functional>
#include <string>

class EmulatorSettings {
public:
    virtual ~EmulatorSettings() = default;

    virtual const DeviceState& State() const = 0;

    // Model parameter 71: a device with or without fiscal drive support.
    virtual Outcome SetFNSupported(bool supported) = 0;
    // kktreg itself never opens a shift. Refused before registration and after closing, as on a device.
    virtual Outcome OpenShift() = 0;
    // A new drive of 16 digits and the given model in its set-up phase, or a drive this register had back
    // as it was taken out; refused while a shift is open. A new drive numbers its shifts from 1.
    virtual Outcome ReplaceFiscalDrive(const std::u16string& number, FNModel model) = 0;
    // The first number after the present drive's that this register has not had, offered for the next
    // drive.
    virtual std::u16string SuggestedFNNumber() const = 0;
    // The OFD confirms every document it was sent, as if its replies had all arrived now.
    virtual Outcome DeliverToOFD() = 0;
    // The OFD has not answered for so many days: the oldest unconfirmed document is made that old, so a
    // trainer can stage the overdue warning and the drive's block. Nothing changes while nothing waits.
    virtual Outcome SetOFDSilentDays(int32_t days) = 0;
    // The trainer's fault "the OFD does not answer": while it is on, or while the OFD's server is not set,
    // documents wait; otherwise the OFD confirms them shortly after they are made.
    virtual Outcome SetOFDSilent(bool silent) = 0;
    // The register's own clock: reading it, setting it (which may put it behind the drive's last document,
    // as a wrong setting would), and setting it back to the computer's local time.
    virtual DeviceSeconds RegisterTime() const = 0;
    virtual Outcome SetRegisterTime(DeviceSeconds time) = 0;
    virtual Outcome SetRegisterTimeToComputer() = 0;
    // The factory state with a new factory drive of the given model; the register's clock stays as set.
    virtual Outcome ResetToFactory(FNModel model) = 0;
    virtual Outcome SetFault(SimulatedFault fault) = 0;

    // What the user must know about a damaged state file found at start, or empty.
    virtual std::u16string StateFileNotice() const = 0;
    virtual std::u16string StateFilePath() const = 0;
};

// ShowProperties of every simulated register calls the hook with its settings; without one it shows
// nothing and answers 0. The GUI installs the dialog here, so the core needs no toolkit.
using SettingsDialogHook = std::function<void(EmulatorSettings& settings)>;
void SetEmulatorSettingsDialogHook(SettingsDialogHook hook);

// Where a simulated register made without its own report function tells the user, once, that its state
// file was damaged and it starts from the factory state. The GUI shows a message box; without a hook
// the notice goes to standard error.
using NoticeHook = std::function<void(const std::u16string& notice)>;
void SetEmulatorNoticeHook(NoticeHook hook);
