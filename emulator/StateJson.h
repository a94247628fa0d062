#pragma once
// The device state as JSON, the form of the state file. Reading is strict: text that is not JSON, a
// missing member, a value of the wrong kind or out of its range, an unknown name or a date that does not
// exist raises StateReadError, which says in Russian which member is wrong and what it should be, and
// the caller treats the file as corrupt. Whether the values fit the device and each other is StateCheck's
// question.

#include "emulator/DeviceState.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

// What is wrong with the file, in UTF-8, for the notice the user reads ("нет поля tables").
class StateReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The format number written into the file. Files of earlier formats are read; a later one only by
// StateFromLaterJson. Format 3 added the register's clock offset, the drive's model and the numbers of
// earlier drives, and counts the registration among the drive's registration reports; format 4 the drives
// taken out with all they hold, the start of the fiscal mode, the OFD's silence and the computer's time
// last seen.
inline constexpr int kStateFormat = 4;

nlohmann::json StateToJson(const DeviceState& state);
// The file's text as JSON; raises StateReadError with the line and character where it stops being JSON.
nlohmann::json ParseStateText(std::string_view bytes);
// A file written before the register kept its own clock ran on the computer's local time: such a file
// takes localOffset, the computer's present distance from UTC, as its clock offset.
DeviceState StateFromJson(const nlohmann::json& json, int64_t localOffset = 0);

// The format a file says it is of; raises StateReadError when it names none.
int StateFormatOf(const nlohmann::json& json);
// A file of a later format, which a newer kktreg wrote, read as far as this version understands it: the
// members it knows, as the present format has them. Raises like StateFromJson.
DeviceState StateFromLaterJson(const nlohmann::json& json);
