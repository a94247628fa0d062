// An OLE date cut into its day and the milliseconds since that day's midnight: the day counts from
// 30.12.1899, the fraction always forward from midnight, and rounding to the millisecond may carry into
// the next day.

#include "platform/runtime/OleDate.h"

#include <gtest/gtest.h>

namespace {

constexpr double kMs = 1.0 / 86400000.0;

struct SplitCase {
    TDateTime value;
    int64_t days;
    int64_t msOfDay;
};

TEST(OleDate, SplitsIntoDayAndMillisecondsOfTheDay) {
    const SplitCase cases[] = {
        {0.0, 0, 0},
        {45366.5, 45366, 12 * 3600 * 1000},    // 15.03.2024 12:00
        {45000.0 + kMs, 45000, 1},             // one millisecond after midnight
        {45000.0 + 0.4 * kMs, 45000, 0},       // below half a millisecond is midnight
        {45000.0 + 1.0 - 0.4 * kMs, 45001, 0}, // the last half millisecond is the next midnight
        {-1.25, -1, 6 * 3600 * 1000},          // 29.12.1899 06:00
        {-2.75, -2, 18 * 3600 * 1000},         // 28.12.1899 18:00
        {-0.5, 0, 12 * 3600 * 1000},           // 30.12.1899 12:00
        {-2.0 - (1.0 - 0.4 * kMs), -1, 0},     // carries towards 30.12.1899 before it too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const OleDateParts parts = SplitOleDate(c.value);
        EXPECT_EQ(parts.days, c.days);
        EXPECT_EQ(parts.msOfDay, c.msOfDay);
    }
}

} // namespace
