#pragma once
// The register's clock. The device counts civil time in whole seconds, as a register's real-time clock
// does; date-time values of the contract (days since 30 December 1899) are made from it. It runs at a
// fixed offset from the computer's UTC time (kept in the device state), so the computer's time zone rules
// never move it. The computer's clock is a function so that tests can set the time and every date the
// register reports is predictable.

#include "driver/OleVariant.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Whole seconds since 30 December 1899 00:00, the day zero of date-time values.
using DeviceSeconds = int64_t;
// The computer's UTC time in the same count.
using DeviceClock = std::function<DeviceSeconds()>;
// How far the computer's local time is ahead of UTC now, in seconds (negative west of Greenwich).
using LocalOffsetFunction = std::function<int64_t()>;

inline constexpr DeviceSeconds kSecondsPerDay = 86400;

struct CivilTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

DeviceSeconds ToDeviceSeconds(const CivilTime& time);
CivilTime ToCivilTime(DeviceSeconds seconds);

// The computer's UTC time, taken to the second.
DeviceClock SystemClock();
// Seconds the computer has been running, its sleep included: it moves with time, never with a clock set
// by hand.
DeviceClock SystemElapsedClock();
// The computer's present distance from UTC, summer time included.
LocalOffsetFunction SystemLocalOffset();

// The whole moment, its date alone (time 00:00) and its time of day alone (date part zero).
TDateTime ToDateTime(DeviceSeconds seconds);
TDateTime DatePartOf(DeviceSeconds seconds);
TDateTime TimePartOf(DeviceSeconds seconds);

// "2025-03-18T10:15:00", the form kept in the state file; a text in any other form, or naming a day
// that does not exist, gives nothing.
std::string ToIsoText(DeviceSeconds seconds);
std::optional<DeviceSeconds> FromIsoText(const std::string& text);
