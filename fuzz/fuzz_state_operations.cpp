// After a state file loads, the register runs whatever that state allows: opening and closing a shift,
// registration, re-registration for each reason, the results, closing the fiscal mode, the OFD's replies
// and its link, writes of table fields, and what the settings dialog does: a new drive, a drive put back, the
// clock, the OFD's silence and the ageing of its waiting documents, the factory reset. Each operation either
// refuses and leaves the state as it was, or leaves a state that the load check accepts again and that
// survives saving and reading: the register never makes a state it would throw away at its next start.
// Loading alone cannot find a counter that wraps at the next shift; this can.

#include "emulator/DeviceMethods.h"
#include "emulator/Documents.h"
#include "emulator/FiscalDriveMethods.h"
#include "emulator/RegisterTables.h"
#include "emulator/RegistrationChecks.h"
#include "emulator/SettingsChanges.h"
#include "emulator/StateCheck.h"
#include "emulator/StateJson.h"
#include "fuzz/FuzzCheck.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

using Operation = std::function<Outcome(DeviceState&, PropertyBag&, DeviceSeconds)>;

Operation Method(RegisterMethod method) {
    return [method](DeviceState& state, PropertyBag& properties, DeviceSeconds now) {
        RegisterCall call{state, properties, now};
        return method(call);
    };
}

// Registration data that passes the register's checks for this state: the owner it has, or a valid one.
void PutRegistrationData(const DeviceState& state, PropertyBag& p, int32_t workMode) {
    const std::u16string inn = state.tables.inn.empty() ? u"7707083893" : state.tables.inn;
    const std::u16string rnm = state.tables.rnm.empty()
                                   ? u"0000000001" + RNMCheckPart(u"0000000001", inn, state.serialNumber)
                                   : state.tables.rnm;
    p.SetStr(DispId::INN, inn);
    p.SetStr(DispId::KKTRegistrationNumber, rnm);
    p.SetInt(DispId::TaxType, 1);
    p.SetInt(DispId::WorkMode, workMode);
}

Operation Registration(int32_t workMode) {
    return [workMode](DeviceState& state, PropertyBag& p, DeviceSeconds now) {
        PutRegistrationData(state, p, workMode);
        RegisterCall call{state, p, now};
        return FiscalDriveMethods::FNBuildRegistrationReport(call);
    };
}

Operation Reregistration(int32_t reason) {
    return [reason](DeviceState& state, PropertyBag& p, DeviceSeconds now) {
        PutRegistrationData(state, p, state.tables.workMode);
        p.SetInt(DispId::RegistrationReasonCode, reason);
        RegisterCall call{state, p, now};
        return FiscalDriveMethods::FNBuildReregistrationReport(call);
    };
}

// The engineer writes a text field of row 1: taken, or refused as too long or for a character the field
// cannot hold.
Operation WriteText(int32_t table, int32_t field, std::u16string (*value)(const DeviceState&)) {
    return [table, field, value](DeviceState& state, PropertyBag&, DeviceSeconds) {
        FieldValue written;
        written.text = value(state);
        return WriteTableField(state, {table, 1, field}, written);
    };
}

const Operation kOperations[] = {
    [](DeviceState& s, PropertyBag&, DeviceSeconds now) { return OpenShift(s, now); },
    Method(DeviceMethods::PrintReportWithCleaning),
    Method(DeviceMethods::GetECRStatus),
    Method(FiscalDriveMethods::FNGetStatus),
    Method(FiscalDriveMethods::FNGetExpirationTime),
    Registration(WorkModeBits::Autonomous),
    Registration(0),
    Reregistration(1),
    Reregistration(2),
    Reregistration(3),
    Reregistration(4),
    Method(FiscalDriveMethods::FNGetFiscalizationResult),
    [](DeviceState& s, PropertyBag&, DeviceSeconds) {
        ConfirmAllDocuments(s.fiscalDrive);
        return Outcome{};
    },
    Method(FiscalDriveMethods::FNCloseFiscalMode),
    [](DeviceState& s, PropertyBag&, DeviceSeconds now) {
        ExchangeWithOFD(s, now);
        return Outcome{};
    },
    [](DeviceState& s, PropertyBag&, DeviceSeconds) { return SetOFDSilent(s, !s.ofdSilent); },
    [](DeviceState& s, PropertyBag&, DeviceSeconds now) {
        return AgeUnconfirmed(s, now, kOFDReplyOverdueDays);
    },
    [](DeviceState& s, PropertyBag&, DeviceSeconds now) { return AgeUnconfirmed(s, now, kOFDBlockDays); },
    // A new drive: the present number with its last digit changed, which may also be a drive put back.
    [](DeviceState& s, PropertyBag&, DeviceSeconds now) {
        std::u16string number = s.fiscalDrive.serialNumber;
        if (!number.empty())
            number.back() = number.back() == u'9' ? u'0' : static_cast<char16_t>(number.back() + 1);
        return InstallDrive(s, now, number, FNModel::Months15);
    },
    // The drive taken out first goes back in.
    [](DeviceState& s, PropertyBag&, DeviceSeconds now) {
        if (s.removedDrives.empty())
            return Refuse(ResultCode::InvalidFNNumber);
        return InstallDrive(s, now, s.removedDrives.front().drive.serialNumber, kDefaultFNModel);
    },
    // Values of other fields of the file, of other lengths, and one with U+0000 in it.
    WriteText(18, 7, [](const DeviceState& s) { return s.tables.address; }),
    WriteText(18, 9, [](const DeviceState& s) { return s.tables.user + s.tables.operatorName; }),
    WriteText(19, 1, [](const DeviceState& s) { return s.tables.ofdUrl + s.tables.taxOfficeUrl; }),
    WriteText(18, 8, [](const DeviceState& s) { return s.tables.operatorName + u'\0'; }),
    [](DeviceState& s, PropertyBag&, DeviceSeconds) { return SetClockOffset(s, s.clockOffset - 3600); },
    [](DeviceState& s, PropertyBag&, DeviceSeconds) { return SetClockOffset(s, s.clockOffset + 3600); },
};

// Rarely, the whole register starts again from the factory.
void MaybeReset(DeviceState& state, DeviceSeconds now, size_t size) {
    if (size % 7 != 0)
        return;
    ResetToFactory(state, now, FNModel::Months36);
    FuzzCheck(StateProblem(state).empty(), "the factory state fails the load check");
}

void CheckSound(const DeviceState& state) {
    FuzzCheck(StateProblem(state).empty(), "an operation left a state the load check refuses");
    FuzzCheck(StateFromJson(nlohmann::json::parse(StateToJson(state).dump())) == state,
              "an operation left a state that does not survive saving and reading");
}

// Runs every operation in turn on one state, at the given clock; a refusal must change nothing.
void RunAll(DeviceState& state, DeviceSeconds now) {
    for (const Operation& operation : kOperations) {
        const DeviceState before = state;
        PropertyBag properties;
        if (!operation(state, properties, now).Ok()) {
            FuzzCheck(state == before, "a refused operation changed the state");
            continue;
        }
        CheckSound(state);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DeviceState state;
    try {
        state = StateFromJson(ParseStateText(Bytes(data, size)));
    } catch (const StateReadError&) {
        return 0;
    }
    if (!StateProblem(state).empty())
        return 0; // moved aside by the loader, never run
    // The register's clock stays within a century of a computer's time: start at the last document, kept
    // within this century, and let a shift's day, the OFD's block and a drive's validity pass.
    const DeviceSeconds first = std::clamp(state.fiscalDrive.lastDocumentTime.value_or(state.shift.openedAt),
                                           ToDeviceSeconds({2000, 1, 1}), ToDeviceSeconds({2099, 12, 31}));
    for (const DeviceSeconds later :
         {DeviceSeconds{0}, DeviceSeconds{0}, kSecondsPerDay, 31 * kSecondsPerDay, 3 * 366 * kSecondsPerDay})
        RunAll(state, first + later);
    MaybeReset(state, first, size);
    RunAll(state, first);
    return 0;
}
