#include "emulator/SimulatedRegister.h"

#include "emulator/DataFolder.h"
#include "emulator/DeviceMethods.h"
#include "emulator/Documents.h"
#include "emulator/FiscalDriveMethods.h"
#include "emulator/SettingsChanges.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextCodec.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace {

SettingsDialogHook& DialogHook() {
    static SettingsDialogHook hook;
    return hook;
}

NoticeHook& GlobalNoticeHook() {
    static NoticeHook hook;
    return hook;
}

struct MethodEntry {
    std::string_view name;
    RegisterMethod method;
    bool prints; // makes a paper document, so it fails without paper
};

const MethodEntry kMethods[] = {
    {"ReadTable", DeviceMethods::ReadTable, false},
    {"WriteTable", DeviceMethods::WriteTable, false},
    {"ReadModelParamValue", DeviceMethods::ReadModelParamValue, false},
    {"GetDeviceMetrics", DeviceMethods::GetDeviceMetrics, false},
    {"GetECRStatus", DeviceMethods::GetECRStatus, false},
    {"PrintReportWithCleaning", DeviceMethods::PrintReportWithCleaning, true},
    {"FNGetStatus", FiscalDriveMethods::FNGetStatus, false},
    {"FNGetVersion", FiscalDriveMethods::FNGetVersion, false},
    {"FNGetExpirationTime", FiscalDriveMethods::FNGetExpirationTime, false},
    {"FNBuildRegistrationReport", FiscalDriveMethods::FNBuildRegistrationReport, true},
    {"FNBuildReregistrationReport", FiscalDriveMethods::FNBuildReregistrationReport, true},
    {"FNGetFiscalizationResult", FiscalDriveMethods::FNGetFiscalizationResult, false},
    {"FNCloseFiscalMode", FiscalDriveMethods::FNCloseFiscalMode, true},
};

const MethodEntry* FindMethod(std::string_view name) {
    for (const MethodEntry& entry : kMethods)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

EmulatorOptions Prepared(EmulatorOptions options) {
    if (options.dataFolder.empty())
        options.dataFolder = DefaultDataFolder();
    std::error_code error;
    std::filesystem::create_directories(options.dataFolder, error);
    if (error)
        throw EOleException(u"Симулятор ККТ: не удалось создать папку " + options.dataFolder.u16string() +
                            u": " + FromUtf8(error.message()));
    if (!options.localOffset)
        options.localOffset =
            options.clock ? LocalOffsetFunction([] { return int64_t{0}; }) : SystemLocalOffset();
    // A clock the test sets moves only when the test moves it: time passing and a clock set by hand are
    // then the same thing, unless the test gives the elapsed time apart.
    if (!options.elapsed)
        options.elapsed = options.clock ? options.clock : SystemElapsedClock();
    if (!options.clock)
        options.clock = SystemClock();
    if (!options.report)
        options.report = [](const std::u16string& text) {
            if (GlobalNoticeHook())
                GlobalNoticeHook()(text);
            else
                std::cerr << ToUtf8(text) << std::endl;
        };
    return options;
}

} // namespace

void SetEmulatorSettingsDialogHook(SettingsDialogHook hook) {
    DialogHook() = std::move(hook);
}

void SetEmulatorNoticeHook(NoticeHook hook) {
    GlobalNoticeHook() = std::move(hook);
}

SimulatedRegister::SimulatedRegister(EmulatorOptions options)
    : FOptions(Prepared(std::move(options))), FLockPath(FOptions.dataFolder / "emulator.lock"),
      FLock(FLockPath, FOptions.lockCall),
      FStateFile(FOptions.dataFolder / "emulator-state.json", FOptions.writeBytes) {
    // Another kktreg may hold the device now; every call then answers "busy" until it lets go.
    TakeDevice();
}

Outcome SimulatedRegister::TakeDevice() {
    const LockAttempt attempt = FLock.TryAcquire();
    switch (attempt.result) {
    case LockAttempt::Result::Held:
        // A state file that could not be opened is tried again at every call.
        if (FStateFile.Unopened())
            LoadState();
        return {};
    case LockAttempt::Result::Taken:
        // Taken at the first use, or again after the lock file was replaced: while this register did not
        // hold the device another program may have changed its state.
        LoadState();
        return {};
    case LockAttempt::Result::HeldElsewhere:
        return Refuse(ResultCode::DeviceBusy);
    case LockAttempt::Result::Failed:
        break;
    }
    return Refuse(ResultCode::DeviceLockFailed,
                  u"файл блокировки " + FLockPath.u16string() + u": " + attempt.error);
}

void SimulatedRegister::LoadState() {
    const bool wasUnopened = FStateFile.Unopened();
    const int64_t localOffset = FOptions.localOffset();
    StateFile::Loaded loaded = FStateFile.Load(localOffset);
    if (!loaded.notice.empty() && loaded.notice != FNotice) {
        FNotice = loaded.notice;
        FNoticePending = true;
    } else if (loaded.notice.empty() && wasUnopened) {
        // The file opens now: what the user was told about it no longer holds.
        FNotice.clear();
        FNoticePending = false;
    }
    // A register without a file is as it left the factory, its clock set to the computer's local time;
    // the file appears with the first change, so starting the program writes nothing.
    const DeviceSeconds computerNow = FOptions.clock();
    FState = loaded.state ? std::move(*loaded.state)
                          : FactoryState(computerNow + localOffset, kDefaultFNModel, localOffset);
    FComputerTimeSeen = computerNow;
    FElapsedSeen = FOptions.elapsed();
    // The computer's clock was set back while kktreg was not running: the register's clock resumes where
    // it was last seen instead of going back with it.
    if (FState.computerTimeSeen && computerNow < *FState.computerTimeSeen)
        FClockShift = *FState.computerTimeSeen - computerNow;
    else
        FClockShift = 0;
}

DeviceSeconds SimulatedRegister::Now() const {
    return FOptions.clock() + FState.clockOffset + FClockShift;
}

void SimulatedRegister::FollowComputerClock() {
    const DeviceSeconds computerNow = FOptions.clock();
    const DeviceSeconds elapsedNow = FOptions.elapsed();
    // The computer's clock should have moved as far as the time that passed; any more or less is a step
    // of the clock itself, which the register's clock does not take.
    const DeviceSeconds step = (computerNow - FComputerTimeSeen) - (elapsedNow - FElapsedSeen);
    if (step > kClockJumpSeconds || step < -kClockJumpSeconds)
        FClockShift -= step;
    FComputerTimeSeen = computerNow;
    FElapsedSeen = elapsedNow;
}

Outcome SimulatedRegister::Settle() {
    FollowComputerClock();
    DeviceState settled = FState;
    // A clock step taken in keeps the register's time across runs of the program.
    settled.clockOffset = std::clamp(settled.clockOffset + FClockShift, -kMaxClockOffset, kMaxClockOffset);
    ExchangeWithOFD(settled, FOptions.clock() + settled.clockOffset);
    if (settled == FState && FClockShift == 0)
        return {};
    const int64_t shift = FClockShift;
    FClockShift = 0;
    if (Outcome saved = Commit(settled); !saved.Ok()) {
        // Nothing could be saved: the register still keeps its time in this run.
        FClockShift = shift;
        return saved;
    }
    return {};
}

void SimulatedRegister::TellPendingNotice() {
    if (!FNoticePending)
        return;
    FNoticePending = false;
    FOptions.report(FNotice);
}

OleVariant SimulatedRegister::GetProperty(int32_t dispId) {
    return FProperties.Get(dispId);
}

void SimulatedRegister::SetProperty(int32_t dispId, const OleVariant& value) {
    FProperties.Put(dispId, value);
}

int32_t SimulatedRegister::CallMethod(std::string_view name) {
    if (!IsContractMethod(name))
        throw EOleException(u"Неизвестный метод: " + FromUtf8(name));
    const Outcome outcome = Call(name);
    FProperties.SetStr(DispId::ResultCodeDescription, outcome.Description());
    return outcome.Number();
}

Outcome SimulatedRegister::Call(std::string_view name) {
    if (Outcome refused = TakeDevice(); !refused.Ok())
        return refused;
    // The user learns about a lost state when first using the register, before its answer.
    TellPendingNotice();
    // What the clock and the OFD link did since the last call; a state that cannot be saved still answers.
    Settle();
    if (name == "ShowProperties")
        return ShowProperties();
    const MethodEntry* entry = FindMethod(name);
    if (!entry) // a method the contract names but this register has not learnt
        throw EOleException(u"Метод не реализован: " + FromUtf8(name));
    if (FState.fault == SimulatedFault::NoLink)
        return Refuse(ResultCode::NoLink);
    if (FState.fault == SimulatedFault::PaperOut && entry->prints)
        return Refuse(ResultCode::PaperOut);
    return RunMethod(entry->method);
}

Outcome SimulatedRegister::ShowProperties() {
    if (DialogHook())
        DialogHook()(*this);
    return {};
}

Outcome SimulatedRegister::RunMethod(RegisterMethod method) {
    DeviceState state = FState;
    PropertyBag properties = FProperties;
    RegisterCall call{state, properties, Now()};
    const Outcome outcome = method(call);
    if (!outcome.Ok())
        return outcome;
    if (Outcome saved = Commit(state); !saved.Ok())
        return saved;
    FProperties = std::move(properties);
    return outcome;
}

Outcome SimulatedRegister::Change(const std::function<Outcome(DeviceState&, DeviceSeconds)>& change) {
    if (Outcome refused = TakeDevice(); !refused.Ok())
        return refused;
    Settle();
    DeviceState state = FState;
    const DeviceSeconds now = Now();
    if (Outcome refused = change(state, now); !refused.Ok())
        return refused;
    // A link the change has just made work answers for documents that waited long enough.
    ExchangeWithOFD(state, now);
    return Commit(state);
}

Outcome SimulatedRegister::Commit(DeviceState state) {
    if (state == FState)
        return {};
    state.computerTimeSeen = FOptions.clock();
    std::u16string reason;
    if (!FStateFile.Save(state, reason))
        return Refuse(ResultCode::StateNotSaved, reason);
    FState = state;
    return {};
}

Outcome SimulatedRegister::SetFNSupported(bool supported) {
    return Change([&](DeviceState& state, DeviceSeconds) {
        state.fnSupported = supported;
        return Outcome{};
    });
}

Outcome SimulatedRegister::OpenShift() {
    // The dialog's own switch works without the link, but the opening report needs paper: ::OpenShift
    // checks it.
    return Change([](DeviceState& state, DeviceSeconds now) { return ::OpenShift(state, now); });
}

Outcome SimulatedRegister::ReplaceFiscalDrive(const std::u16string& number, FNModel model) {
    return Change(
        [&](DeviceState& state, DeviceSeconds now) { return InstallDrive(state, now, number, model); });
}

Outcome SimulatedRegister::DeliverToOFD() {
    return Change([](DeviceState& state, DeviceSeconds) {
        ConfirmAllDocuments(state.fiscalDrive);
        return Outcome{};
    });
}

Outcome SimulatedRegister::SetOFDSilentDays(int32_t days) {
    return Change([&](DeviceState& state, DeviceSeconds now) { return AgeUnconfirmed(state, now, days); });
}

Outcome SimulatedRegister::SetOFDSilent(bool silent) {
    return Change([&](DeviceState& state, DeviceSeconds) { return ::SetOFDSilent(state, silent); });
}

DeviceSeconds SimulatedRegister::RegisterTime() const {
    return Now();
}

Outcome SimulatedRegister::SetRegisterTime(DeviceSeconds time) {
    return Change(
        [&](DeviceState& state, DeviceSeconds) { return SetClockOffset(state, time - FOptions.clock()); });
}

Outcome SimulatedRegister::SetRegisterTimeToComputer() {
    return SetRegisterTime(FOptions.clock() + FOptions.localOffset());
}

std::u16string SimulatedRegister::SuggestedFNNumber() const {
    std::u16string number = FState.fiscalDrive.serialNumber;
    if (!IsFNNumber(number))
        return u"9961000100000001";
    // Add one, carrying through the digits from the right, until a number this register has not had.
    do {
        for (auto digit = number.rbegin(); digit != number.rend(); ++digit) {
            if (*digit != u'9') {
                ++*digit;
                break;
            }
            *digit = u'0';
        }
    } while (DriveWasUsed(FState, number) && number != FState.fiscalDrive.serialNumber);
    return number;
}

Outcome SimulatedRegister::ResetToFactory(FNModel model) {
    return Change([&](DeviceState& state, DeviceSeconds now) {
        ::ResetToFactory(state, now, model);
        return Outcome{};
    });
}

Outcome SimulatedRegister::SetFault(SimulatedFault fault) {
    return Change([&](DeviceState& state, DeviceSeconds) {
        state.fault = fault;
        return Outcome{};
    });
}
