/*
 * Expands a format string in one pass from left to right, copying plain characters and replacing
 * each % form with the next argument. One index, next, walks the arguments and is shared with
 * ReadCount, so a * width or precision uses up an argument before the value it applies to. A form
 * that is unknown, cut short or of the wrong argument type raises EConvertError; arguments left
 * over are ignored.
 */
#include "platform/runtime/Format.h"

#include "platform/runtime/Exception.h"

#include <vector>

namespace {

[[noreturn]] void Invalid(std::u16string_view format) {
    throw EConvertError(u"Format '" + std::u16string(format) + u"' invalid or incompatible with argument");
}

std::u16string Digits(uint64_t value, unsigned base) {
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string out;
    // The body runs before the test so that 0 gives "0" rather than an empty text.
    do {
        out.insert(out.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return out;
}

// Reads a width or precision: digits, or "*" taken from the next argument.
int ReadCount(std::u16string_view format, size_t& i, const std::vector<const FormatArg*>& args,
              size_t& next) {
    if (i < format.size() && format[i] == u'*') {
        ++i;
        if (next >= args.size() || !std::holds_alternative<int32_t>(args[next]->Value()))
            Invalid(format);
        return std::get<int32_t>(args[next++]->Value());
    }
    // No digits at all read as 0, which for a width means no padding and for a precision after a
    // dot means zero.
    int count = 0;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9')
        count = count * 10 + (format[i++] - u'0');
    return count;
}

} // namespace

std::u16string Format(std::u16string_view format, std::initializer_list<FormatArg> argList) {
    // Pointers give access by index without copying the texts; the list outlives them because it
    // lives until the call ends.
    const std::vector<const FormatArg*> args = [&] {
        std::vector<const FormatArg*> v;
        for (const auto& a : argList)
            v.push_back(&a);
        return v;
    }();
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            out += format[i];
            continue;
        }
        // Steps past the %, so "%%" gives a single percent sign and uses no argument. A lone % at
        // the end goes on to the length test below and raises.
        if (++i < format.size() && format[i] == u'%') {
            out += u'%';
            continue;
        }
        const bool left = i < format.size() && format[i] == u'-';
        if (left)
            ++i;
        const int width = ReadCount(format, i, args, next);
        // -1 stands for no precision, because 0 is a real one: "%.0s" gives an empty text.
        int precision = -1;
        if (i < format.size() && format[i] == u'.') {
            ++i;
            precision = ReadCount(format, i, args, next);
        }
        if (i >= format.size() || next >= args.size())
            Invalid(format);
        const auto& value = args[next++]->Value();
        std::u16string text;
        switch (format[i]) {
        case u'd':
        case u'u':
        case u'x': {
            if (!std::holds_alternative<int32_t>(value))
                Invalid(format);
            const int32_t number = std::get<int32_t>(value);
            const bool signedForm = format[i] == u'd';
            // Widened to 64 bits before the sign is dropped, since 2147483648 has no positive
            // 32-bit form. For %u and %x the bits are taken as unsigned, so -1 becomes 4294967295
            // or FFFFFFFF.
            const uint64_t magnitude = signedForm && number < 0
                                           ? static_cast<uint64_t>(-static_cast<int64_t>(number))
                                           : static_cast<uint32_t>(number);
            text = Digits(magnitude, format[i] == u'x' ? 16 : 10);
            // The zeros go in before the sign does, so "%.3d" of -5 gives "-005".
            if (precision > static_cast<int>(text.size()))
                text.insert(0, static_cast<size_t>(precision) - text.size(), u'0');
            if (signedForm && number < 0)
                text.insert(text.begin(), u'-');
            break;
        }
        case u's':
            if (!std::holds_alternative<std::u16string>(value))
                Invalid(format);
            text = std::get<std::u16string>(value);
            // For a text the precision is a maximum length, not a minimum as for numbers.
            if (precision >= 0 && static_cast<size_t>(precision) < text.size())
                text.resize(static_cast<size_t>(precision));
            break;
        default:
            Invalid(format);
        }
        // Pads only; a longer text stays whole. The comparison is signed, so a negative width from
        // * adds nothing.
        if (width > static_cast<int>(text.size())) {
            const std::u16string fill(static_cast<size_t>(width) - text.size(), u' ');
            text = left ? text + fill : fill + text;
        }
        out += text;
    }
    return out;
}
