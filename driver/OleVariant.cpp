/*
 * Stores, converts and compares the tagged values that travel to and from the driver control. A
 * conversion switches on the stored kind and returns a plain value, or ends in CannotConvert,
 * which throws. Empty converts to zero, false or empty text without an error. VariantIsTrue is
 * narrower than AsBoolean: the integer 1 converts to true there, yet does not compare as true
 * here.
 */
#include "driver/OleVariant.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/SysUtils.h"

#include <cmath>
#include <cstdio>

namespace {

// Only the letters A to Z of the text are folded, so the word must be given in lower case: "TRUE"
// matches u"true".
bool EqualsIgnoringCase(const std::u16string& text, std::u16string_view word) {
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t a = text[i] >= u'A' && text[i] <= u'Z' ? text[i] + 32 : text[i];
        if (a != word[i])
            return false;
    }
    return true;
}

} // namespace

// The bits are kept as received, not normalised to -1; the readers test for non-zero instead.
OleVariant OleVariant::BooleanBits(int16_t bits) {
    OleVariant v;
    v.FValue = BoolBits{bits};
    return v;
}

OleVariant OleVariant::Date(TDateTime value) {
    OleVariant v;
    v.FValue = DateValue{value};
    return v;
}

const char16_t* KindName(OleVariant::Kind kind) {
    switch (kind) {
    case OleVariant::Kind::Empty:
        return u"Empty";
    case OleVariant::Kind::Integer:
        return u"Integer";
    case OleVariant::Kind::Boolean:
        return u"Boolean";
    case OleVariant::Kind::Date:
        return u"Date";
    case OleVariant::Kind::String:
        return u"OleStr";
    }
    return u"Unknown";
}

void OleVariant::CannotConvert(const char16_t* target) const {
    throw EVariantTypeCastError(u"Could not convert variant of type (" + std::u16string(KindName(GetKind())) +
                                u") into type (" + target + u")");
}

int32_t OleVariant::AsInteger() const {
    switch (GetKind()) {
    case Kind::Empty:
        return 0;
    case Kind::Integer:
        return std::get<int32_t>(FValue);
    case Kind::Boolean:
        // Any non-zero bits give -1, so BooleanBits(1) also reads as -1.
        return std::get<BoolBits>(FValue).bits != 0 ? -1 : 0;
    case Kind::Date: {
        // In the default rounding mode halves go to the even number: 2.5 days gives 2 and 3.5
        // gives 4.
        const double days = std::nearbyint(std::get<DateValue>(FValue).days);
        // Tested before the cast, because casting a double outside the range of int32_t is
        // undefined.
        if (days < -2147483648.0 || days > 2147483647.0)
            CannotConvert(u"Integer");
        return static_cast<int32_t>(days);
    }
    case Kind::String: {
        int32_t value = 0;
        if (!TryStrToInt(std::get<std::u16string>(FValue), value))
            CannotConvert(u"Integer");
        return value;
    }
    }
    return 0;
}

bool OleVariant::AsBoolean() const {
    switch (GetKind()) {
    case Kind::Empty:
        return false;
    case Kind::Integer:
        return std::get<int32_t>(FValue) != 0;
    case Kind::Boolean:
        return std::get<BoolBits>(FValue).bits != 0;
    case Kind::Date:
        // Only the exact zero date is false; 0.5, noon of that same day, is true.
        return std::get<DateValue>(FValue).days != 0.0;
    case Kind::String: {
        const auto& text = std::get<std::u16string>(FValue);
        // The two words are tried before the number, so "False" is false, "2" is true, and text
        // that is neither raises the error.
        if (EqualsIgnoringCase(text, u"true"))
            return true;
        if (EqualsIgnoringCase(text, u"false"))
            return false;
        int32_t value = 0;
        if (!TryStrToInt(text, value))
            CannotConvert(u"Boolean");
        return value != 0;
    }
    }
    return false;
}

TDateTime OleVariant::AsDate() const {
    switch (GetKind()) {
    case Kind::Empty:
        return 0.0;
    case Kind::Integer:
        return std::get<int32_t>(FValue);
    case Kind::Boolean:
        return std::get<BoolBits>(FValue).bits != 0 ? -1.0 : 0.0;
    case Kind::Date:
        return std::get<DateValue>(FValue).days;
    case Kind::String:
        CannotConvert(u"Date"); // reading a date from text would need the user's regional formats
    }
    return 0.0;
}

std::u16string OleVariant::AsString() const {
    switch (GetKind()) {
    case Kind::Empty:
        return {};
    case Kind::Integer:
        return IntToStr(std::get<int32_t>(FValue));
    case Kind::Boolean:
        return std::get<BoolBits>(FValue).bits != 0 ? u"True" : u"False";
    case Kind::Date: {
        char buffer[32];
        // Seventeen significant digits are enough to give back the same double: 1.5 prints as
        // "1.5", 0.1 as "0.10000000000000001".
        std::snprintf(buffer, sizeof buffer, "%.17g", std::get<DateValue>(FValue).days);
        const std::string text(buffer);
        return std::u16string(text.begin(), text.end());
    }
    case Kind::String:
        return std::get<std::u16string>(FValue);
    }
    return {};
}

bool OleVariant::operator==(const OleVariant& other) const {
    // Compared by truth first, since BooleanBits(1) and Boolean(true) hold different bits, 1 and
    // -1. For the rest the variant compares kind before value, so Integer 0 differs from Empty.
    if (GetKind() == Kind::Boolean && other.GetKind() == Kind::Boolean)
        return AsBoolean() == other.AsBoolean();
    return FValue == other.FValue;
}

bool VariantIsTrue(const OleVariant& value) {
    switch (value.GetKind()) {
    case OleVariant::Kind::Empty:
        return false;
    case OleVariant::Kind::Boolean:
        return value.AsBoolean();
    case OleVariant::Kind::Integer:
        // Not the same as AsBoolean: 1 and 2 are no match here, only -1 is.
        return value.AsInteger() == -1;
    case OleVariant::Kind::Date:
        return value.AsDate() == -1.0;
    case OleVariant::Kind::String: {
        // The text is read as a Boolean first, and a number must then be true's own value, -1.
        const std::u16string text = value.AsString();
        int32_t number = 0;
        return EqualsIgnoringCase(text, u"true") || (TryStrToInt(text, number) && number == -1);
    }
    }
    return false;
}
