#include "platform/runtime/RegistrationNumbers.h"

#include "platform/runtime/SysUtils.h"

#include <stdexcept>

namespace {

constexpr int kINNWeights[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};

// The digit at 1-based position i, through the platform's conversion so that a non-digit raises the
// conversion error that names it. A position past the end reads as the empty text, which the conversion
// refuses in the same way.
int DigitAt(const std::u16string& inn, int position) {
    const std::u16string_view text(inn);
    const auto index = static_cast<size_t>(position - 1);
    return StrToInt(index < text.size() ? text.substr(index, 1) : std::u16string_view());
}

} // namespace

int INNCheckDigit(int n, const std::u16string& inn) {
    // The eleven weights serve check digits up to the 12th; a later position would read outside them.
    if (n > 12)
        throw std::out_of_range("INNCheckDigit: no weights for a check digit after position 12");
    int sum = 0;
    for (int i = 1; i <= n - 1; ++i)
        sum += DigitAt(inn, i) * kINNWeights[12 - n + i - 1];
    return sum % 11 % 10;
}

bool IsINNValid(const std::u16string& inn) {
    switch (inn.size()) {
    case 10:
        return DigitAt(inn, 10) == INNCheckDigit(10, inn);
    case 12: {
        // Both digits are read before either is compared, so a non-digit anywhere in the twelve raises.
        const bool eleventh = DigitAt(inn, 11) == INNCheckDigit(11, inn);
        const bool twelfth = DigitAt(inn, 12) == INNCheckDigit(12, inn);
        return eleventh && twelfth;
    }
    default:
        return false;
    }
}

std::u16string ZeroPadLeft(const std::u16string& text, int width) {
    const auto size = static_cast<size_t>(width < 0 ? 0 : width);
    if (text.size() >= size)
        return text.substr(0, size);
    return std::u16string(size - text.size(), u'0') + text;
}

uint16_t CRC16(const std::u16string& text, uint16_t polynomial, uint16_t startValue) {
    uint16_t crc = startValue;
    for (char16_t unit : text) {
        crc ^= static_cast<uint16_t>((unit & 0xFF) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ polynomial)
                                 : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

std::u16string BuildRNM(const std::u16string& registerNumber, const std::u16string& inn,
                        const std::u16string& serialNumber) {
    const std::u16string number = ZeroPadLeft(registerNumber, 10);
    const uint16_t crc = CRC16(number + ZeroPadLeft(inn, 12) + ZeroPadLeft(serialNumber, 20), 0x1021, 0xFFFF);
    return number + ZeroPadLeft(IntToStr(crc), 6);
}
