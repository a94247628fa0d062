#pragma once
// Tables 18 and 19 of the simulated register: one row each, typed fields with their lengths and ranges.
// A text field moves through ValueOfFieldString and an integer field through ValueOfFieldInteger, chosen
// by the field's own kind as a register does, whichever property the caller filled.

#include "emulator/DeviceState.h"
#include "emulator/ResultCodes.h"

#include <cstdint>
#include <string>

enum class FieldKind { Text, Integer };

struct FieldAddress {
    int32_t table = 0;
    int32_t row = 0;
    int32_t field = 0;
};

struct FieldValue {
    FieldKind kind = FieldKind::Text;
    std::u16string text;
    int32_t integer = 0;
};

Outcome ReadTableField(const DeviceState& state, const FieldAddress& address, FieldValue& value);
// Takes value.text for a text field and value.integer for an integer field; value.kind is not used.
Outcome WriteTableField(DeviceState& state, const FieldAddress& address, const FieldValue& value);

// The first value of the state that no field would accept (too long, out of range), or empty: a state
// file is checked with the same limits as a write.
std::u16string TableValueProblem(const DeviceState& state);

// Where the registration data live in table 18.
namespace Table18 {
inline constexpr int32_t Number = 18;
inline constexpr int32_t SerialNumber = 1;
inline constexpr int32_t INN = 2;
inline constexpr int32_t RNM = 3;
inline constexpr int32_t FNSerialNumber = 4;
} // namespace Table18
