#pragma once
// The device state as JSON, the form of the state file. Reading is strict: a missing member, a value of
// the wrong type or out of its range, an unknown name or a date that does not exist raises a
// std::exception, and the caller treats the file as corrupt. Whether the values fit the device and each
// other is StateCheck's question.

#include "emulator/DeviceState.h"

#include <nlohmann/json.hpp>

// The format number written into the file. Files of earlier formats are read; a later one only by
// StateFromLaterJson. Format 3 added the register's clock offset, the drive's model and the numbers of
// earlier drives, and counts the registration among the drive's registration reports; format 4 the drives
// taken out with all they hold, the start of the fiscal mode, the OFD's silence and the computer's time
// last seen.
inline constexpr int kStateFormat = 4;

nlohmann::json StateToJson(const DeviceState& state);
// A file written before the register kept its own clock ran on the computer's local time: such a file
// takes localOffset, the computer's present distance from UTC, as its clock offset.
DeviceState StateFromJson(const nlohmann::json& json, int64_t localOffset = 0);

// The format a file says it is of; raises std::exception when it names none.
int StateFormatOf(const nlohmann::json& json);
// A file of a later format, which a newer kktreg wrote, read as far as this version understands it: the
// members it knows, as the present format has them. Raises like StateFromJson.
DeviceState StateFromLaterJson(const nlohmann::json& json);
