#pragma once
// The platform's Format for the forms the program uses: %d (signed), %u (the 32 bits as unsigned),
// %x (upper-case hex of the 32 bits as unsigned), %s; the "-" flag, a width (a number or "*" taken from
// the arguments) and a precision (minimum digits for numbers). Widths count UTF-16 characters, so a
// Cyrillic name pads exactly like a Latin one. A mismatch between form and argument raises EConvertError.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

class FormatArg {
public:
    FormatArg(int32_t value) : FValue(value) {}
    FormatArg(std::u16string value) : FValue(std::move(value)) {}
    FormatArg(std::u16string_view value) : FValue(std::u16string(value)) {}
    FormatArg(const char16_t* value) : FValue(std::u16string(value)) {}

    const std::variant<int32_t, std::u16string>& Value() const { return FValue; }

private:
    std::variant<int32_t, std::u16string> FValue;
};

std::u16string Format(std::u16string_view format, std::initializer_list<FormatArg> args);
