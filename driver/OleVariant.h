#pragma once
// The few OLE variant kinds the driver contract uses: empty, 32-bit integer, 16-bit Boolean (true is -1),
// date-time (days since 30 December 1899, time of day as the fraction) and UTF-16 text.

#include "platform/runtime/OleDate.h"

#include <cstdint>
#include <string>
#include <variant>

class OleVariant {
public:
    enum class Kind { Empty, Integer, Boolean, Date, String };

    OleVariant() = default;
    OleVariant(int32_t value) : FValue(value) {}
    OleVariant(std::u16string value) : FValue(std::move(value)) {}
    OleVariant(const char16_t* value) : FValue(std::u16string(value)) {}
    OleVariant(bool) = delete; // say Boolean(...) so an int never turns into a Boolean by accident

    static OleVariant Boolean(bool value) { return BooleanBits(value ? -1 : 0); }
    // A VARIANT_BOOL as a control may send it: any non-zero value is true.
    static OleVariant BooleanBits(int16_t bits);
    static OleVariant Date(TDateTime value);

    Kind GetKind() const { return static_cast<Kind>(FValue.index()); }
    bool IsEmpty() const { return GetKind() == Kind::Empty; }

    // Conversions as the automation layer makes them; one that cannot be made raises
    // EVariantTypeCastError.
    int32_t AsInteger() const;
    bool AsBoolean() const;
    TDateTime AsDate() const;
    std::u16string AsString() const;

    // Same kind and same value; Booleans compare by truth.
    bool operator==(const OleVariant& other) const;

private:
    struct BoolBits {
        int16_t bits;
        bool operator==(const BoolBits&) const = default;
    };
    struct DateValue {
        TDateTime days;
        bool operator==(const DateValue&) const = default;
    };
    std::variant<std::monostate, int32_t, BoolBits, DateValue, std::u16string> FValue;

    [[noreturn]] void CannotConvert(const char16_t* target) const;
};

// Variant comparison with the Boolean true: a Boolean that is true, a number equal to -1 (the value of
// true as a number), or a text that reads as true. Empty is not true.
bool VariantIsTrue(const OleVariant& value);

const char16_t* KindName(OleVariant::Kind kind);
