/*
 * Turns calendar dates into one count of seconds from 30 December 1899 and back, and builds clocks
 * on that count. ToDeviceSeconds and ToCivilTime do the conversion, splitting days from seconds
 * with a division that rounds down, so moments before day zero convert too. The UTC and local
 * readings pass a std::tm through the same arithmetic, while the elapsed clock returns seconds
 * since the computer started. ISO text is parsed and then checked by formatting it again.
 */
#include "emulator/DeviceClock.h"

#include <cstdio>
#include <ctime>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar (H. Hinnant's algorithm),
// so any date converts without the C library's time-zone rules.
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the previous one and a leap
    // day falls at its end. For 1899-12-30: era 4, yoe 299, doy 304, doe 109511, and the result is
    // -25569.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing by 365. For doe 1460, the leap day
    // closing the fourth year, 1459 / 365 gives 3, where a plain division would give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months from March: 0 is March, 11 is February.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// 30 December 1899 counted from 1 January 1970.
constexpr int64_t kDayZeroFromUnixEpoch = -25569;

int64_t FloorDiv(int64_t a, int64_t b) {
    // C++ division truncates toward zero; this rounds down, so FloorDiv(-1, 86400) is -1 and not
    // 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

// Fields are not range-checked: an excess carries over, so hour 24 becomes midnight of the next
// day. FromIsoText relies on this to detect such input.
DeviceSeconds ToDeviceSeconds(const CivilTime& time) {
    const int64_t days = DaysFromCivil(time.year, time.month, time.day) - kDayZeroFromUnixEpoch;
    return days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
}

CivilTime ToCivilTime(DeviceSeconds seconds) {
    const int64_t days = FloorDiv(seconds, kSecondsPerDay);
    // Never negative, because days was rounded down: -1 second gives day -1 and 23:59:59.
    const int64_t secondOfDay = seconds - days * kSecondsPerDay;
    CivilTime time;
    CivilFromDays(days + kDayZeroFromUnixEpoch, time.year, time.month, time.day);
    time.hour = static_cast<int>(secondOfDay / 3600);
    time.minute = static_cast<int>(secondOfDay / 60 % 60);
    time.second = static_cast<int>(secondOfDay % 60);
    return time;
}

namespace {

DeviceSeconds FromTm(const std::tm& t) {
    // std::tm counts years from 1900 and months from 0.
    return ToDeviceSeconds({t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec});
}

DeviceSeconds UtcSeconds(std::time_t moment) {
    std::tm utc{};
#if defined(_WIN32)
    // The Windows function takes its arguments in the opposite order to the POSIX one.
    gmtime_s(&utc, &moment);
#else
    gmtime_r(&moment, &utc);
#endif
    return FromTm(utc);
}

DeviceSeconds LocalSeconds(std::time_t moment) {
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &moment);
#else
    localtime_r(&moment, &local);
#endif
    return FromTm(local);
}

} // namespace

DeviceClock SystemClock() {
    return [] { return UtcSeconds(std::time(nullptr)); };
}

DeviceClock SystemElapsedClock() {
    // Counts from system start, not from day zero, so only differences between two readings are
    // meaningful.
    return [] {
#if defined(_WIN32)
        // Counts the time the computer sleeps or hibernates, as a register's battery clock does.
        return static_cast<DeviceSeconds>(GetTickCount64() / 1000);
#else
        // CLOCK_MONOTONIC stops while the computer sleeps; CLOCK_BOOTTIME goes on.
        timespec elapsed{};
        clock_gettime(CLOCK_BOOTTIME, &elapsed);
        return static_cast<DeviceSeconds>(elapsed.tv_sec);
#endif
    };
}

LocalOffsetFunction SystemLocalOffset() {
    return [] {
        // One reading serves both conversions, so the difference is purely the zone offset,
        // daylight saving included: 10800 at UTC+3.
        const std::time_t now = std::time(nullptr);
        return LocalSeconds(now) - UtcSeconds(now);
    };
}

TDateTime ToDateTime(DeviceSeconds seconds) {
    return DatePartOf(seconds) + TimePartOf(seconds);
}

TDateTime DatePartOf(DeviceSeconds seconds) {
    return static_cast<double>(FloorDiv(seconds, kSecondsPerDay));
}

TDateTime TimePartOf(DeviceSeconds seconds) {
    // The cast makes the division floating-point; in integers every time of day would come out as
    // 0. Noon gives 0.5.
    return static_cast<double>(seconds - FloorDiv(seconds, kSecondsPerDay) * kSecondsPerDay) / kSecondsPerDay;
}

std::string ToIsoText(DeviceSeconds seconds) {
    const CivilTime t = ToCivilTime(seconds);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buffer;
}

std::optional<DeviceSeconds> FromIsoText(const std::string& text) {
    CivilTime t;
    char tail = 0;
    // The extra %c catches a trailing character by raising the count to 7. Fields that sscanf
    // accepts with a space or sign, such as " 1" for a month, pass here and fail the round trip
    // below.
    if (text.size() != 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &t.year, &t.month, &t.day,
                                         &t.hour, &t.minute, &t.second, &tail) != 6)
        return std::nullopt;
    const DeviceSeconds seconds = ToDeviceSeconds(t);
    // A day such as 31 February would silently become another day; only the exact text round trip is
    // accepted.
    if (ToIsoText(seconds) != text)
        return std::nullopt;
    return seconds;
}
