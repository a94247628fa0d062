/*
 * Converts between text and integers, with TryStrToInt doing all the parsing and StrToInt turning
 * its false into an EConvertError that quotes the text. The output value is written only on
 * success.
 */
#include "platform/runtime/SysUtils.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/Format.h"

namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

bool TryStrToInt(std::u16string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Blanks, a sign or a prefix with no digits after them are refused.
    if (i == text.size())
        return false;

    // 64 bits hold any 32-bit magnitude plus one more digit, so overflow is caught digit by digit.
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit =
            hex ? HexDigit(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i] - u'0' : -1);
        // Trailing blanks end up here too, so "12 " is refused although " 12" is accepted.
        if (digit < 0)
            return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    if (hex) {
        // Hexadecimal digits give a bit pattern, so "$FFFFFFFF" is -1. The negation is done
        // unsigned because negating the lowest 32-bit value would overflow.
        const auto pattern = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
        value = negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(pattern)) : pattern;
        return true;
    }
    // The negative range reaches one further: "-2147483648" passes, "2147483648" does not.
    if (magnitude > (negative ? 2147483648ull : 2147483647ull))
        return false;
    value =
        static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
    return true;
}

int32_t StrToInt(std::u16string_view text) {
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError(Format(u"'%s' is not a valid integer value", {std::u16string(text)}));
    return value;
}

std::u16string IntToStr(int64_t value) {
    // to_string gives only ASCII digits and a minus, so widening each char yields valid UTF-16.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
