/*
 * Turns a DeviceState into JSON and back, reading files of formats 1 to 4 and writing format 4. On
 * the way in, ParseStateText makes JSON of the bytes, then StateFromJson looks at the format first
 * and walks the members through Node, which carries each value together with its dotted path. A
 * value that fails a check goes to Unreadable, which raises StateReadError with a Russian text
 * naming that path, so reading stops at the first bad member. Members an older format lacks are
 * derived from other members, taken from the caller or left as the structures initialise them. The
 * writers and readers come in pairs that must agree on keys and value names, and nothing is kept
 * between calls.
 */
#include "emulator/StateJson.h"

#include "platform/runtime/TextCodec.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

using nlohmann::json;

namespace {

// The state holds UTF-16 texts while nlohmann strings hold UTF-8; Node::Text makes the opposite
// conversion.
json Text(const std::u16string& text) {
    return ToUtf8(text);
}

// Being noreturn, it lets Named and ParseStateText end in a call to it with no value to return.
[[noreturn]] void Unreadable(const std::string& what) {
    throw StateReadError(what);
}

// What a JSON value is, in the words of the notice: "а в файле строка".
const char* KindName(const json& value) {
    // Signed and unsigned integers get one phrase: the parser picks between the two types by the
    // number's sign, which means nothing to the user.
    switch (value.type()) {
    case json::value_t::null:
        return "null";
    case json::value_t::boolean:
        return "логическое значение";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return "целое число";
    case json::value_t::number_float:
        return "дробное число";
    case json::value_t::string:
        return "строка";
    case json::value_t::array:
        return "массив";
    case json::value_t::object:
        return "объект";
    default:
        return "значение неизвестного вида";
    }
}

// A value the notice quotes, cut short so that a huge one does not fill the box.
std::string Quoted(const std::string& text) {
    // Counted in UTF-16 units, not in bytes, so a Cyrillic text is not cut at half the length of a
    // Latin one.
    constexpr size_t kShown = 40;
    std::u16string shown = FromUtf8(text);
    if (shown.size() <= kShown)
        return "«" + text + "»";
    shown.resize(kShown);
    // A lone high surrogate is not a character and has no valid UTF-8 form. If units 40 and 41
    // make one emoji, the cut leaves its first half at the end, and dropping that shows 39 units.
    if (shown.back() >= 0xD800 && shown.back() <= 0xDBFF) // half of a pair
        shown.pop_back();
    return "«" + ToUtf8(shown) + "…»";
}

// A member of the file and the path that names it in a notice ("fiscalDrive.lastRegistration.inn").
class Node {
public:
    // Keeps a reference to the value, not a copy, so the JSON document must outlive the node and
    // stay unchanged while nodes point into it. Copies of a node refer to the same value.
    Node(const json& value, std::string path) : FValue(value), FPath(std::move(path)) {}

    const json& Value() const { return FValue; }
    const std::string& Path() const { return FPath; }

    // Each read by key passes through here, so a missing member raises whatever kind was expected
    // of it. The root node has an empty path, hence the separate wording that speaks of the whole
    // file.
    Node Member(const char* key) const {
        if (!FValue.is_object())
            Unreadable(FPath.empty()
                           ? std::string("в файле должен быть объект JSON, а в нем ") + KindName(FValue)
                           : Where() + " должно быть объектом, а в файле " + KindName(FValue));
        const auto found = FValue.find(key);
        if (found == FValue.end())
            Unreadable("нет поля " + Join(key));
        return Node(*found, Join(key));
    }

    Node Object(const char* key) const { return Member(key).Require(json::value_t::object, "объектом"); }

    // The elements of a list member.
    std::vector<Node> Elements(const char* key) const {
        // The elements refer to values inside the document, so they stay valid after this local
        // node is gone. Their paths carry the index, which gives notices such as
        // "removedDrives[0].drive.phase". What kind each element is remains for the caller to
        // check.
        const Node list = Member(key).Require(json::value_t::array, "массивом");
        std::vector<Node> elements;
        for (size_t i = 0; i < list.FValue.size(); ++i)
            elements.emplace_back(list.FValue[i], list.FPath + "[" + std::to_string(i) + "]");
        return elements;
    }

    std::string String(const char* key) const {
        return Member(key).Require(json::value_t::string, "строкой").FValue.get<std::string>();
    }

    std::u16string Text(const char* key) const { return FromUtf8(String(key)); }

    bool Bool(const char* key) const {
        return Member(key)
            .Require(json::value_t::boolean, "логическим значением (true или false)")
            .FValue.get<bool>();
    }

    // True just for a null written in the file: an absent member raises in Member, so leaving a
    // field out is not a way to say it has no value.
    bool IsNull(const char* key) const { return Member(key).FValue.is_null(); }

    // nlohmann converts any number to any integer type, cutting off what does not fit; a counter of 1.5
    // or 5000000000 is a damaged file, not a value.
    template <typename Integer> Integer IntegerValue(const char* key) const {
        const Node member = Member(key);
        const json& value = member.FValue;
        // Accepts both integer types of nlohmann; 1.0 is held as a floating-point number and is
        // refused like 1.5.
        if (!value.is_number_integer())
            Unreadable(member.Where() + " должно быть целым числом, а в файле " + KindName(value));
        constexpr auto low = std::numeric_limits<Integer>::min();
        constexpr auto high = std::numeric_limits<Integer>::max();
        // Each value is compared in the type it is held in: a large unsigned one read as int64_t
        // would turn negative and could pass. For int32_t, 5000000000 is unsigned and exceeds
        // 2147483647, so it is refused; for uint32_t, -1 is signed and lies below 0. The signed
        // branch casts both bounds to int64_t, which can hold those of int32_t, uint32_t and
        // int64_t, the types read here.
        const bool fits = value.is_number_unsigned() ? value.get<uint64_t>() <= static_cast<uint64_t>(high)
                                                     : value.get<int64_t>() >= static_cast<int64_t>(low) &&
                                                           value.get<int64_t>() <= static_cast<int64_t>(high);
        if (!fits)
            Unreadable(member.Where() + ": число " + value.dump() + " вне диапазона от " +
                       std::to_string(low) + " до " + std::to_string(high));
        return value.is_number_unsigned() ? static_cast<Integer>(value.get<uint64_t>())
                                          : static_cast<Integer>(value.get<int64_t>());
    }

    // The text must be a string first and then a date FromIsoText accepts; the member is fetched
    // again on failure only for its path.
    DeviceSeconds Moment(const char* key) const {
        const std::string text = String(key);
        const auto seconds = FromIsoText(text);
        if (!seconds)
            Unreadable(Member(key).Where() + ": " + Quoted(text) +
                       " — нет такой даты и времени (нужен вид 2025-03-18T10:15:00)");
        return *seconds;
    }

    // Null gives no moment, but a missing member or a malformed date still raises.
    std::optional<DeviceSeconds> OptionalMoment(const char* key) const {
        if (IsNull(key))
            return std::nullopt;
        return Moment(key);
    }

    // One of the names the register writes for a value; names lists them for the notice.
    template <typename Value, size_t N>
    Value Named(const char* key, const Value (&values)[N], const char* (*nameOf)(Value)) const {
        const std::string name = String(key);
        std::string names;
        // The names come from the same function the writer uses, so both sides share one spelling.
        // The list grows along the way and is complete by the time no name has matched, for
        // example "none, noLink, paperOut".
        for (Value value : values) {
            if (name == nameOf(value))
                return value;
            names += (names.empty() ? "" : ", ") + std::string(nameOf(value));
        }
        Unreadable(Member(key).Where() + ": неизвестное значение " + Quoted(name) + ", допустимы " + names);
    }

    // The start of a notice about this member.
    std::string Where() const { return "поле " + FPath; }

private:
    // A member of the root gets its bare key, "tables", and one below it "tables.inn", with no
    // leading dot.
    std::string Join(const char* key) const { return FPath.empty() ? key : FPath + "." + key; }

    // Returns a node so that the check can be chained with the read. The type must match exactly,
    // which is why integers, held under two types, are checked in IntegerValue instead. The kind
    // is placed after "должно быть" and so has to be in the instrumental case.
    Node Require(json::value_t type, const char* kind) const {
        // Signed and unsigned integers are one kind in the file.
        if (FValue.type() != type)
            Unreadable(Where() + " должно быть " + kind + ", а в файле " + KindName(FValue));
        return *this;
    }

    const json& FValue;
    std::string FPath;
};

// Node::Moment reads this text back with FromIsoText, so the two conversions have to agree on the
// form.
json Moment(DeviceSeconds seconds) {
    return ToIsoText(seconds);
}

// The values Named tries when reading. A value that has a name below but is absent from its array
// would be written to the file and then refused on the next load.
constexpr FNPhase kPhases[] = {FNPhase::Setup, FNPhase::Fiscal, FNPhase::ClosedAwaitingOFD, FNPhase::Closed};
constexpr SimulatedFault kFaults[] = {SimulatedFault::None, SimulatedFault::NoLink, SimulatedFault::PaperOut};

// These strings are part of the file format: changing one makes files already written unreadable.
// The final return is reached only by a value outside the named ones.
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

// Written to the file and matched against kFNModels when reading, so the rule for phase names
// holds here too.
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

json RecordToJson(const RegistrationRecord& r) {
    // nlohmann makes an object of a braced list when each element is a pair that starts with a
    // string; otherwise the same braces would give an array.
    return {{"inn", Text(r.inn)},
            {"rnm", Text(r.rnm)},
            {"taxType", r.taxType},
            {"workMode", r.workMode},
            {"reasonCode", r.reasonCode},
            {"time", Moment(r.time)},
            {"documentNumber", r.documentNumber},
            {"fiscalSign", r.fiscalSign}};
}

// Each key must be spelled as in RecordToJson. The integer types set the accepted range: a
// negative documentNumber or fiscalSign is refused, a negative taxType is not refused here.
RegistrationRecord RecordFromJson(const Node& j) {
    RegistrationRecord r;
    r.inn = j.Text("inn");
    r.rnm = j.Text("rnm");
    r.taxType = j.IntegerValue<int32_t>("taxType");
    r.workMode = j.IntegerValue<int32_t>("workMode");
    r.reasonCode = j.IntegerValue<int32_t>("reasonCode");
    r.time = j.Moment("time");
    r.documentNumber = j.IntegerValue<uint32_t>("documentNumber");
    r.fiscalSign = j.IntegerValue<uint32_t>("fiscalSign");
    return r;
}

json DriveToJson(const FiscalDriveState& d) {
    // Empty optionals are written as null rather than left out, because the reader requires the
    // member to be present.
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
    // With a last registration on 18 March and an oldest unconfirmed document of 10 March, the
    // result is 10 March; without that document it is 18 March. A drive with no registration gets
    // nothing.
    if (!d.lastRegistration)
        return std::nullopt;
    DeviceSeconds earliest = d.lastRegistration->time;
    if (d.oldestUnconfirmed && *d.oldestUnconfirmed < earliest)
        earliest = *d.oldestUnconfirmed;
    return earliest;
}

// Before the third format only re-registrations were counted, though the registration is a drive's first
// registration report: a registered drive of such a file has made one report more, and has one less
// left (none, if it had used them all).
void CountTheRegistration(FiscalDriveState& d) {
    // The sum is taken in 64 bits because two large int32_t counters from a damaged file could
    // overflow.
    if (d.reregistrationsMade < 0 || d.reregistrationsLeft < 0 ||
        int64_t{d.reregistrationsMade} + d.reregistrationsLeft != kReregistrationsPerDrive)
        return; // counters that disagree stay as they are, for the load check to refuse
    // Two made becomes three. A drive that had used them all stays at kReregistrationsPerDrive,
    // since the counter must not pass the limit.
    d.reregistrationsMade = std::min(d.reregistrationsMade + 1, kReregistrationsPerDrive);
    // Taken from the new count rather than decremented, so the two still add up to
    // kReregistrationsPerDrive and the remainder cannot fall below zero.
    d.reregistrationsLeft = kReregistrationsPerDrive - d.reregistrationsMade;
}

// Files of the first format come from a drive that owed the OFD nothing; files before the third from a
// drive of the default model.
FiscalDriveState DriveFromJson(const Node& j, int format) {
    FiscalDriveState d;
    d.serialNumber = j.Text("serialNumber");
    if (format >= 3)
        d.model = j.Named("model", kFNModels, ModelName);
    d.phase = j.Named("phase", kPhases, PhaseName);
    d.lastDocumentNumber = j.IntegerValue<uint32_t>("lastDocumentNumber");
    d.lastDocumentTime = j.OptionalMoment("lastDocumentTime");
    d.validUntil = j.Moment("validUntil");
    d.reregistrationsLeft = j.IntegerValue<int32_t>("reregistrationsLeft");
    d.reregistrationsMade = j.IntegerValue<int32_t>("reregistrationsMade");
    if (!j.IsNull("lastRegistration"))
        d.lastRegistration = RecordFromJson(j.Object("lastRegistration"));
    // Has to come after both counters and the registration are read. A drive without a
    // registration has no report to add, so its counters stay as they are.
    if (format < 3 && d.lastRegistration)
        CountTheRegistration(d);
    if (format >= 2) {
        d.unconfirmedDocuments = j.IntegerValue<uint32_t>("unconfirmedDocuments");
        d.oldestUnconfirmed = j.OptionalMoment("oldestUnconfirmed");
    }
    // The substitute is worked out from lastRegistration and oldestUnconfirmed, so this must stay
    // below the lines that read them. In a file of format 4, a null is taken as it is and nothing
    // is derived.
    if (format >= 4)
        d.fiscalizedAt = j.OptionalMoment("fiscalizedAt");
    else
        d.fiscalizedAt = FiscalizedAtOfOldFile(d);
    return d;
}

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

// Takes no format: the same fourteen members are required in files of each format from 1 to 4. The
// text of operatorName is stored under the key "operator".
TableValues TablesFromJson(const Node& j) {
    TableValues t;
    t.inn = j.Text("inn");
    t.rnm = j.Text("rnm");
    t.taxType = j.IntegerValue<int32_t>("taxType");
    t.workMode = j.IntegerValue<int32_t>("workMode");
    t.user = j.Text("user");
    t.operatorName = j.Text("operator");
    t.address = j.Text("address");
    t.ofdName = j.Text("ofdName");
    t.ofdUrl = j.Text("ofdUrl");
    t.ofdInn = j.Text("ofdInn");
    t.taxOfficeUrl = j.Text("taxOfficeUrl");
    t.ofdServer = j.Text("ofdServer");
    t.ofdPort = j.IntegerValue<int32_t>("ofdPort");
    t.ofdTimeout = j.IntegerValue<int32_t>("ofdTimeout");
    return t;
}

json UsedDrivesToJson(const std::vector<std::u16string>& numbers) {
    // Starts as an explicit array because a default json is null: with no drives the file would
    // hold null, and Elements would refuse it on the next load.
    json list = json::array();
    for (const std::u16string& number : numbers)
        list.push_back(Text(number));
    return list;
}

// The elements have no key of their own, so Node::String cannot read them and the kind is checked
// here. A number in third place is reported as "usedDriveNumbers[2]".
std::vector<std::u16string> UsedDrivesAt(const Node& j, const char* key) {
    std::vector<std::u16string> numbers;
    for (const Node& number : j.Elements(key)) {
        if (!number.Value().is_string())
            Unreadable(number.Where() + " должно быть строкой, а в файле " + KindName(number.Value()));
        numbers.push_back(FromUtf8(number.Value().get<std::string>()));
    }
    return numbers;
}

json RemovedDrivesToJson(const std::vector<RemovedDrive>& drives) {
    json list = json::array();
    // As the list is an array, the braces form one object that is appended as a single element.
    for (const RemovedDrive& removed : drives)
        list.push_back({{"drive", DriveToJson(removed.drive)}, {"lastClosedShift", removed.lastClosedShift}});
    return list;
}

// Passes the format on, so a removed drive is read by the same rules as the one in the register.
std::vector<RemovedDrive> RemovedDrivesAt(const Node& j, const char* key, int format) {
    std::vector<RemovedDrive> drives;
    for (const Node& removed : j.Elements(key))
        drives.push_back({DriveFromJson(removed.Object("drive"), format),
                          removed.IntegerValue<int32_t>("lastClosedShift")});
    return drives;
}

} // namespace

// Writes the present format whatever format the state was read from, so saving converts an older
// file. A new member needs a format check on the reading side, or files of earlier formats would
// be refused for lacking it.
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

DeviceState StateFromJson(const json& file, int64_t localOffset) {
    const Node j(file, "");
    // Read before the other members because it decides which of them are required.
    const int format = StateFormatOf(file);
    if (format < 1)
        Unreadable("поле format: формат " + std::to_string(format) + " неизвестен, форматы начинаются с 1");
    // A later file gets past this check only through StateFromLaterJson, which replaces the number
    // first.
    if (format > kStateFormat)
        Unreadable("поле format: формат " + std::to_string(format) + " новее этой версии kktreg");
    DeviceState s;
    s.serialNumber = j.Text("serialNumber");
    s.fnSupported = j.Bool("fnSupported");
    s.fault = j.Named("fault", kFaults, FaultName);
    // A file of format 2 read with localOffset 10800 gets a clockOffset of 10800; from format 3 on
    // the file's own value counts and localOffset is ignored.
    s.clockOffset = format >= 3 ? j.IntegerValue<int64_t>("clockOffset") : localOffset;
    const Node shift = j.Object("shift");
    s.shift.open = shift.Bool("open");
    s.shift.openedAt = shift.Moment("openedAt");
    s.shift.lastClosedNumber = shift.IntegerValue<int32_t>("lastClosedNumber");
    s.fiscalDrive = DriveFromJson(j.Object("fiscalDrive"), format);
    if (format >= 3)
        s.usedDriveNumbers = UsedDrivesAt(j, "usedDriveNumbers");
    // For files before format 4 these three keep the values DeviceState starts with.
    if (format >= 4) {
        s.ofdSilent = j.Bool("ofdSilent");
        s.removedDrives = RemovedDrivesAt(j, "removedDrives", format);
        s.computerTimeSeen = j.OptionalMoment("computerTimeSeen");
    }
    s.tables = TablesFromJson(j.Object("tables"));
    return s;
}

// Also confirms that the root is an object, since Member raises for anything else. The number
// itself is not limited here, so 0 or 99 is returned and the caller decides.
int StateFormatOf(const json& file) {
    return Node(file, "").IntegerValue<int32_t>("format");
}

DeviceState StateFromLaterJson(const json& file) {
    // The result is not needed, only the check. Without it, assigning the key below would raise
    // nlohmann's own type_error on an array instead of StateReadError, and would turn a null into
    // an object.
    StateFormatOf(file); // an object with a format, before it is changed
    json known = file;
    // With the present number in place, StateFromJson requires every member of format 4 and
    // ignores those it does not know. The clock offset is then read from the file, so the default
    // localOffset plays no part.
    known["format"] = kStateFormat;
    return StateFromJson(known);
}

// " в строке 3, позиции 9": the line and the character in the line of a byte of the text, as a text
// editor shows them.
std::string Position(std::string_view bytes, size_t at) {
    // Both count from 1. Bytes of the form 10xxxxxx continue a UTF-8 letter and do not move the
    // column: in a second line that reads "я":x with its quotes, x is the sixth byte but position
    // 5. An offset equal to the length gives the place just after the last character.
    size_t line = 1;
    size_t column = 1;
    for (size_t i = 0; i < at && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return " в строке " + std::to_string(line) + ", позиции " + std::to_string(column);
}

json ParseStateText(std::string_view bytes) {
    // Covers a text of no bytes as well as one of JSON whitespace alone, which the parser would
    // report as an unexpected end.
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos)
        Unreadable("файл пуст");
    try {
        return json::parse(bytes);
    } catch (const json::parse_error& e) {
        // The reader counts from 1 the byte it stopped at.
        size_t stop = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, bytes.size());
        // A broken letter is named where it begins, not at the byte that showed it broken.
        if (std::string_view(e.what()).find("UTF-8") != std::string_view::npos) {
            while (stop > 0 && (static_cast<unsigned char>(bytes[stop - 1]) & 0xC0) == 0x80)
                --stop;
            if (stop > 0 && static_cast<unsigned char>(bytes[stop - 1]) >= 0xC0)
                --stop;
        }
        // On meeting the end the reader counts one byte more than there are: for the five bytes
        // {"a": it reports 6. The text is then cut short rather than wrong at some place, and the
        // position shown is its end.
        if (e.byte > bytes.size())
            Unreadable("текст JSON обрывается" + Position(bytes, stop));
        Unreadable("ошибка в тексте JSON" + Position(bytes, stop));
    } catch (const json::out_of_range& e) {
        // A number beyond what a double holds (1E400). The reader names it, not its place: the notice
        // finds it in the text.
        const std::string_view what = e.what();
        // The library's message puts the number in single quotes, and that is the only place it
        // can be had from.
        const size_t open = what.find('\'');
        const size_t close = what.rfind('\'');
        // Requires two different quotes with something between them; a single quote would be found
        // by both searches and give equal offsets.
        if (open != std::string_view::npos && close > open + 1) {
            const std::string_view number = what.substr(open + 1, close - open - 1);
            if (const size_t at = bytes.find(number); at != std::string_view::npos)
                Unreadable("число " + std::string(number) + " слишком велико" + Position(bytes, at));
        }
        // Reached when the message holds no quoted number or the text does not contain it. A
        // change in the library's wording thus costs the notice its position, and the file is
        // still refused.
        Unreadable("в тексте JSON число слишком велико");
    }
}
