/*
 * Splits an OLE date-time into its day number and the milliseconds since midnight.
 */
#include "platform/runtime/OleDate.h"

#include <cmath>

OleDateParts SplitOleDate(TDateTime value) {
    OleDateParts parts{static_cast<int64_t>(std::trunc(value)), 0};
    // Truncation goes towards zero and fabs drops the sign, so -1.25 gives day -1 and 0.25 of a
    // day, 21600000 ms or 06:00.
    parts.msOfDay = std::llround(std::fabs(value - static_cast<double>(parts.days)) * kMsPerDay);
    // Rounding can reach a full day, which has to carry into the day number to keep msOfDay below
    // kMsPerDay.
    if (parts.msOfDay >= kMsPerDay) {
        parts.msOfDay -= kMsPerDay;
        parts.days += 1;
    }
    return parts;
}
