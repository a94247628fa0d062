// The device clock's day counting: the date-time values of the contract count days from 30 December
// 1899, and the state file keeps moments as text that must read back exactly.

#include "emulator/DeviceClock.h"

#include <gtest/gtest.h>

namespace {

struct DayCase {
    CivilTime date;
    double days;
};

// The entry for 1 March 1900 checks that February 1900 has 28 days: 1 January is day 2, 1 February
// is day 33, and 33 + 28 = 61.
const DayCase kDays[] = {
    {{1899, 12, 30}, 0.0},    {{1899, 12, 31}, 1.0},    {{1900, 3, 1}, 61.0},
    {{2000, 2, 29}, 36585.0}, {{2024, 11, 5}, 45601.0}, {{2025, 3, 18}, 45734.0},
};

TEST(DeviceClock, DatesCountDaysFromTheDayZero) {
    for (const DayCase& c : kDays) {
        SCOPED_TRACE(ToIsoText(ToDeviceSeconds(c.date)));
        const DeviceSeconds seconds = ToDeviceSeconds(c.date);
        // Exact comparison is sound here because whole day counts of this size have exact double
        // values.
        EXPECT_EQ(DatePartOf(seconds), c.days);
        EXPECT_EQ(TimePartOf(seconds), 0.0);
        const CivilTime back = ToCivilTime(seconds);
        EXPECT_EQ(back.year, c.date.year);
        EXPECT_EQ(back.month, c.date.month);
        EXPECT_EQ(back.day, c.date.day);
    }
}

TEST(DeviceClock, AMomentSplitsIntoDateAndTimeOfDay) {
    const DeviceSeconds moment = ToDeviceSeconds({2025, 3, 18, 18, 0, 0});
    EXPECT_EQ(DatePartOf(moment), 45734.0);
    // 18:00 is 18 / 24 = 0.75, which a double holds exactly, so the sum 45734.75 can be compared
    // exactly too.
    EXPECT_EQ(TimePartOf(moment), 0.75);
    EXPECT_EQ(ToDateTime(moment), 45734.75);
}

TEST(DeviceClock, MomentTextReadsBackOnlyWhenExact) {
    const DeviceSeconds moment = ToDeviceSeconds({2024, 2, 29, 23, 59, 59});
    EXPECT_EQ(ToIsoText(moment), "2024-02-29T23:59:59");
    EXPECT_EQ(FromIsoText("2024-02-29T23:59:59"), moment);
    // The refused texts include a 29 February in a common year, hour 24, minute 60, month 13, a
    // blank in place of T, a trailing Z, a one-digit month and no text.
    for (const char* bad :
         {"2025-02-29T10:00:00", "2025-03-18T24:00:00", "2025-03-18T10:60:00", "2025-13-01T00:00:00",
          "2025-03-18 10:00:00", "2025-03-18T10:00:00Z", "2025-3-18T10:00:00", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(FromIsoText(bad).has_value());
    }
}

} // namespace
