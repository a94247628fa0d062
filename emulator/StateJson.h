#pragma once
// The device state as JSON, the form of the state file. Reading is strict: a missing member, a value of
// the wrong type or out of its range, an unknown name or a date that does not exist raises a
// std::exception, and the caller treats the file as corrupt.

#include "emulator/DeviceState.h"

#include <nlohmann/json.hpp>

// The format number written into the file; a file with another one is not read.
inline constexpr int kStateFormat = 1;

nlohmann::json StateToJson(const DeviceState& state);
DeviceState StateFromJson(const nlohmann::json& json);
