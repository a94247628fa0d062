/*
 * Turns a DeviceState into a JSON tree and back. Writing always produces the present format;
 * reading takes the file's format number first and hands it down to every drive, so that members
 * an earlier format lacked are skipped or worked out from the others. The small readers at the top
 * each take a parent object and a key, and throw on the first value they cannot accept. Since the
 * state is built in a local and returned by value, a caller gets a whole state or an exception,
 * never a half-read one.
 */
#include "emulator/StateJson.h"

#include "platform/runtime/TextCodec.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

using nlohmann::json;

namespace {

json Text(const std::u16string& text) {
    return ToUtf8(text);
}

// A missing key makes at() throw, and a value that is not a string makes get() throw; both are
// std::exceptions, so no check of its own is needed here.
std::u16string TextAt(const json& j, const char* key) {
    return FromUtf8(j.at(key).get<std::string>());
}

// Raised by the readers below for values that parse but make no sense to the device.
[[noreturn]] void Invalid(const std::string& what) {
    throw std::runtime_error("invalid value of " + what);
}

// nlohmann converts any number to any integer type, cutting off what does not fit; a counter of 1.5 or
// 5000000000 is a damaged file, not a value.
template <typename Integer> Integer IntegerAt(const json& j, const char* key) {
    const json& value = j.at(key);
    // True for signed and unsigned integers alike, false for 1.5, for 1.0 and for a number in
    // quotes.
    if (!value.is_number_integer())
        Invalid(key);
    // The parser stores a literal without a minus sign as unsigned, so it has to be compared as
    // uint64_t. Read as int64_t, 18446744073709551615 would turn into -1 and pass the range check
    // of an int32_t.
    if (value.is_number_unsigned()) {
        const auto number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<Integer>::max()))
            Invalid(key);
        return static_cast<Integer>(number);
    }
    // Negative numbers come here, and so does a number set from a signed int, as
    // StateFromLaterJson does with the format. For uint32_t the lower limit is 0, so -1 is
    // refused. Integer must be a type whose largest value fits int64_t, as the types used below
    // do: the limit of uint64_t would itself become -1 in this comparison.
    const auto number = value.get<int64_t>();
    if (number < static_cast<int64_t>(std::numeric_limits<Integer>::min()) ||
        number > static_cast<int64_t>(std::numeric_limits<Integer>::max()))
        Invalid(key);
    return static_cast<Integer>(number);
}

json Moment(DeviceSeconds seconds) {
    return ToIsoText(seconds);
}

DeviceSeconds MomentAt(const json& j, const char* key) {
    const auto seconds = FromIsoText(j.at(key).get<std::string>());
    if (!seconds)
        Invalid(key);
    return *seconds;
}

// These names are what the file holds, and PhaseAt compares against them exactly, case included.
// Changing one makes existing files that contain it unreadable.
const char* PhaseName(FNPhase phase) {
    switch (phase) {
    case FNPhase::Setup:
        return "setup";
    case FNPhase::Fiscal:
        return "fiscal";
    case FNPhase::ClosedAwaitingOFD:
        return "closedAwaitingOfd";
    case FNPhase::Closed:
        return "closed";
    }
    return "";
}

FNPhase PhaseAt(const json& j, const char* key) {
    const std::string name = j.at(key).get<std::string>();
    // A new phase has to be added to this list as well as to PhaseName; otherwise it would be
    // written but refused when read back.
    for (FNPhase phase : {FNPhase::Setup, FNPhase::Fiscal, FNPhase::ClosedAwaitingOFD, FNPhase::Closed})
        if (name == PhaseName(phase))
            return phase;
    Invalid(key);
}

const char* FaultName(SimulatedFault fault) {
    switch (fault) {
    case SimulatedFault::None:
        return "none";
    case SimulatedFault::NoLink:
        return "noLink";
    case SimulatedFault::PaperOut:
        return "paperOut";
    }
    return "";
}

SimulatedFault FaultAt(const json& j, const char* key) {
    const std::string name = j.at(key).get<std::string>();
    // As with the phases, the list and FaultName must cover the same faults, or a saved fault
    // could not be read.
    for (SimulatedFault fault : {SimulatedFault::None, SimulatedFault::NoLink, SimulatedFault::PaperOut})
        if (name == FaultName(fault))
            return fault;
    Invalid(key);
}

const char* ModelName(FNModel model) {
    switch (model) {
    case FNModel::Months13:
        return "months13";
    case FNModel::Months15:
        return "months15";
    case FNModel::Months36:
        return "months36";
    }
    return "";
}

FNModel ModelAt(const json& j, const char* key) {
    const std::string name = j.at(key).get<std::string>();
    // Goes through the shared kFNModels, so a model missing from that array is refused here even
    // if ModelName has a name for it.
    for (FNModel model : kFNModels)
        if (name == ModelName(model))
            return model;
    Invalid(key);
}

json RecordToJson(const RegistrationRecord& r) {
    return {{"inn", Text(r.inn)},
            {"rnm", Text(r.rnm)},
            {"taxType", r.taxType},
            {"workMode", r.workMode},
            {"reasonCode", r.reasonCode},
            {"time", Moment(r.time)},
            {"documentNumber", r.documentNumber},
            {"fiscalSign", r.fiscalSign}};
}

RegistrationRecord RecordFromJson(const json& j) {
    RegistrationRecord r;
    r.inn = TextAt(j, "inn");
    r.rnm = TextAt(j, "rnm");
    r.taxType = IntegerAt<int32_t>(j, "taxType");
    r.workMode = IntegerAt<int32_t>(j, "workMode");
    r.reasonCode = IntegerAt<int32_t>(j, "reasonCode");
    r.time = MomentAt(j, "time");
    r.documentNumber = IntegerAt<uint32_t>(j, "documentNumber");
    r.fiscalSign = IntegerAt<uint32_t>(j, "fiscalSign");
    return r;
}

// An empty optional is written as null rather than left out, because DriveFromJson looks these
// members up with at(), which throws when the key is missing. The json(nullptr) gives both
// branches of the conditional the same type.
json DriveToJson(const FiscalDriveState& d) {
    return {{"serialNumber", Text(d.serialNumber)},
            {"model", ModelName(d.model)},
            {"phase", PhaseName(d.phase)},
            {"lastDocumentNumber", d.lastDocumentNumber},
            {"lastDocumentTime", d.lastDocumentTime ? Moment(*d.lastDocumentTime) : json(nullptr)},
            {"validUntil", Moment(d.validUntil)},
            {"reregistrationsLeft", d.reregistrationsLeft},
            {"reregistrationsMade", d.reregistrationsMade},
            {"lastRegistration", d.lastRegistration ? RecordToJson(*d.lastRegistration) : json(nullptr)},
            {"unconfirmedDocuments", d.unconfirmedDocuments},
            {"oldestUnconfirmed", d.oldestUnconfirmed ? Moment(*d.oldestUnconfirmed) : json(nullptr)},
            {"fiscalizedAt", d.fiscalizedAt ? Moment(*d.fiscalizedAt) : json(nullptr)}};
}

// Files before the fourth format did not keep when the fiscal mode began: no document of the drive is
// older than the last registration or the oldest unconfirmed document, so the earlier of them stands in.
std::optional<DeviceSeconds> FiscalizedAtOfOldFile(const FiscalDriveState& d) {
    if (!d.lastRegistration)
        return std::nullopt;
    // With a registration at 1000 and an unconfirmed document from 400 the result is 400. A file
    // of the first format has no oldest unconfirmed document, so there the registration time is
    // the answer.
    DeviceSeconds earliest = d.lastRegistration->time;
    if (d.oldestUnconfirmed && *d.oldestUnconfirmed < earliest)
        earliest = *d.oldestUnconfirmed;
    return earliest;
}

// Before the third format only re-registrations were counted, though the registration is a drive's first
// registration report: a registered drive of such a file has made one report more, and has one less
// left (none, if it had used them all).
void CountTheRegistration(FiscalDriveState& d) {
    // The sum is taken in int64_t because two large int32_t counters from a damaged file could
    // overflow an int.
    if (d.reregistrationsMade < 0 || d.reregistrationsLeft < 0 ||
        int64_t{d.reregistrationsMade} + d.reregistrationsLeft != kReregistrationsPerDrive)
        return; // counters that disagree stay as they are, for the load check to refuse
    // If a drive were allowed 10 reports, 3 made and 7 left would become 4 and 6, while 10 and 0
    // would stay as they are. Taking what is left from the limit, instead of subtracting one,
    // keeps the sum right and the result from falling below zero.
    d.reregistrationsMade = std::min(d.reregistrationsMade + 1, kReregistrationsPerDrive);
    d.reregistrationsLeft = kReregistrationsPerDrive - d.reregistrationsMade;
}

// Files of the first format come from a drive that owed the OFD nothing; files before the third from a
// drive of the default model.
FiscalDriveState DriveFromJson(const json& j, int format) {
    FiscalDriveState d;
    d.serialNumber = TextAt(j, "serialNumber");
    if (format >= 3)
        d.model = ModelAt(j, "model");
    d.phase = PhaseAt(j, "phase");
    d.lastDocumentNumber = IntegerAt<uint32_t>(j, "lastDocumentNumber");
    if (!j.at("lastDocumentTime").is_null())
        d.lastDocumentTime = MomentAt(j, "lastDocumentTime");
    d.validUntil = MomentAt(j, "validUntil");
    d.reregistrationsLeft = IntegerAt<int32_t>(j, "reregistrationsLeft");
    d.reregistrationsMade = IntegerAt<int32_t>(j, "reregistrationsMade");
    if (!j.at("lastRegistration").is_null())
        d.lastRegistration = RecordFromJson(j.at("lastRegistration"));
    // Needs both counters and the last registration already read. Files from the third format on
    // count the registration themselves, so running this for them would count it twice.
    if (format < 3 && d.lastRegistration)
        CountTheRegistration(d);
    // The first format has neither member, and at() would throw for them; the fields then keep
    // their initial values.
    if (format >= 2) {
        d.unconfirmedDocuments = IntegerAt<uint32_t>(j, "unconfirmedDocuments");
        if (!j.at("oldestUnconfirmed").is_null())
            d.oldestUnconfirmed = MomentAt(j, "oldestUnconfirmed");
    }
    if (format >= 4) {
        if (!j.at("fiscalizedAt").is_null())
            d.fiscalizedAt = MomentAt(j, "fiscalizedAt");
    } else {
        // Has to follow the reading of the last registration and the oldest unconfirmed document,
        // since it works from both.
        d.fiscalizedAt = FiscalizedAtOfOldFile(d);
    }
    return d;
}

// The key "operator" holds operatorName; the other keys match their field names. TablesFromJson
// requires each of them, in files of any format.
json TablesToJson(const TableValues& t) {
    return {{"inn", Text(t.inn)},
            {"rnm", Text(t.rnm)},
            {"taxType", t.taxType},
            {"workMode", t.workMode},
            {"user", Text(t.user)},
            {"operator", Text(t.operatorName)},
            {"address", Text(t.address)},
            {"ofdName", Text(t.ofdName)},
            {"ofdUrl", Text(t.ofdUrl)},
            {"ofdInn", Text(t.ofdInn)},
            {"taxOfficeUrl", Text(t.taxOfficeUrl)},
            {"ofdServer", Text(t.ofdServer)},
            {"ofdPort", t.ofdPort},
            {"ofdTimeout", t.ofdTimeout}};
}

TableValues TablesFromJson(const json& j) {
    TableValues t;
    t.inn = TextAt(j, "inn");
    t.rnm = TextAt(j, "rnm");
    t.taxType = IntegerAt<int32_t>(j, "taxType");
    t.workMode = IntegerAt<int32_t>(j, "workMode");
    t.user = TextAt(j, "user");
    t.operatorName = TextAt(j, "operator");
    t.address = TextAt(j, "address");
    t.ofdName = TextAt(j, "ofdName");
    t.ofdUrl = TextAt(j, "ofdUrl");
    t.ofdInn = TextAt(j, "ofdInn");
    t.taxOfficeUrl = TextAt(j, "taxOfficeUrl");
    t.ofdServer = TextAt(j, "ofdServer");
    t.ofdPort = IntegerAt<int32_t>(j, "ofdPort");
    t.ofdTimeout = IntegerAt<int32_t>(j, "ofdTimeout");
    return t;
}

json UsedDrivesToJson(const std::vector<std::u16string>& numbers) {
    // Starting from an array makes an empty list come out as []. A default json would be null,
    // which UsedDrivesAt refuses.
    json list = json::array();
    for (const std::u16string& number : numbers)
        list.push_back(Text(number));
    return list;
}

std::vector<std::u16string> UsedDrivesAt(const json& j, const char* key) {
    const json& list = j.at(key);
    // The loop alone would not notice a wrong type: nlohmann iterates null as an empty list and a
    // lone string as a list of one.
    if (!list.is_array())
        Invalid(key);
    std::vector<std::u16string> numbers;
    for (const json& number : list)
        numbers.push_back(FromUtf8(number.get<std::string>()));
    return numbers;
}

json RemovedDrivesToJson(const std::vector<RemovedDrive>& drives) {
    json list = json::array();
    // Both inner pairs begin with a string, so nlohmann builds an object from the braces, not a
    // nested array.
    for (const RemovedDrive& removed : drives)
        list.push_back({{"drive", DriveToJson(removed.drive)}, {"lastClosedShift", removed.lastClosedShift}});
    return list;
}

std::vector<RemovedDrive> RemovedDrivesAt(const json& j, const char* key, int format) {
    const json& list = j.at(key);
    if (!list.is_array())
        Invalid(key);
    std::vector<RemovedDrive> drives;
    // The drive is read by the rules of the file's own format, like the one in the register; the
    // shift number stands beside the drive object, not inside it.
    for (const json& removed : list)
        drives.push_back(
            {DriveFromJson(removed.at("drive"), format), IntegerAt<int32_t>(removed, "lastClosedShift")});
    return drives;
}

} // namespace

// Writes the present format number whatever file the state came from, so a state read from an
// older file is saved with the values filled in at reading.
json StateToJson(const DeviceState& s) {
    return {{"format", kStateFormat},
            {"serialNumber", Text(s.serialNumber)},
            {"fnSupported", s.fnSupported},
            {"fault", FaultName(s.fault)},
            {"clockOffset", s.clockOffset},
            {"shift",
             {{"open", s.shift.open},
              {"openedAt", Moment(s.shift.openedAt)},
              {"lastClosedNumber", s.shift.lastClosedNumber}}},
            {"fiscalDrive", DriveToJson(s.fiscalDrive)},
            {"ofdSilent", s.ofdSilent},
            {"removedDrives", RemovedDrivesToJson(s.removedDrives)},
            {"usedDriveNumbers", UsedDrivesToJson(s.usedDriveNumbers)},
            {"tables", TablesToJson(s.tables)},
            {"computerTimeSeen", s.computerTimeSeen ? Moment(*s.computerTimeSeen) : json(nullptr)}};
}

DeviceState StateFromJson(const json& j, int64_t localOffset) {
    const int format = StateFormatOf(j);
    // Comes before the other members are read, because the number decides which of them must be
    // present.
    if (format < 1 || format > kStateFormat)
        Invalid("format");
    DeviceState s;
    s.serialNumber = TextAt(j, "serialNumber");
    s.fnSupported = j.at("fnSupported").get<bool>();
    s.fault = FaultAt(j, "fault");
    // With a localOffset of 10800 a file of format 2 gets a register clock three hours ahead of
    // UTC.
    s.clockOffset = format >= 3 ? IntegerAt<int64_t>(j, "clockOffset") : localOffset;
    const json& shift = j.at("shift");
    s.shift.open = shift.at("open").get<bool>();
    s.shift.openedAt = MomentAt(shift, "openedAt");
    s.shift.lastClosedNumber = IntegerAt<int32_t>(shift, "lastClosedNumber");
    s.fiscalDrive = DriveFromJson(j.at("fiscalDrive"), format);
    if (format >= 3)
        s.usedDriveNumbers = UsedDrivesAt(j, "usedDriveNumbers");
    if (format >= 4) {
        s.ofdSilent = j.at("ofdSilent").get<bool>();
        s.removedDrives = RemovedDrivesAt(j, "removedDrives", format);
        if (!j.at("computerTimeSeen").is_null())
            s.computerTimeSeen = MomentAt(j, "computerTimeSeen");
    }
    s.tables = TablesFromJson(j.at("tables"));
    return s;
}

// Tells only what the file claims, as long as it is an integer that fits; 0 or 99 is returned too,
// and StateFromJson is what refuses them.
int StateFormatOf(const json& j) {
    return IntegerAt<int32_t>(j, "format");
}

DeviceState StateFromLaterJson(const json& j) {
    // Relabelling a copy gets a file of format 5, say, past the format check. Members unknown here
    // are ignored, since the readers look up keys by name, but a known member that is missing or
    // has changed its type still raises. The default localOffset is not used, because the present
    // format carries its own clock offset.
    json known = j;
    known["format"] = kStateFormat;
    return StateFromJson(known);
}
