#pragma once
// The OLE date that the driver control and the reports exchange: days since 30 December 1899, the time
// of day as the fraction. Before that date the whole days count backwards while the fraction still
// counts forward from midnight, so -1.25 is 29 December 1899, 06:00.

#include <cstdint>

using TDateTime = double;

inline constexpr int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

// A date-time cut into its day number and the milliseconds since that day's midnight, rounded to the
// millisecond the way the desktop rounds: 23:59:59.9996 becomes midnight of the next day, also before
// 30.12.1899.
struct OleDateParts {
    int64_t days;
    int64_t msOfDay;
};

OleDateParts SplitOleDate(TDateTime value);
