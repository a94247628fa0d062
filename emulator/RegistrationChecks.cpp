#include "emulator/RegistrationChecks.h"

#include <algorithm>

namespace {

bool AllDigits(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The check digit at position n (10, 11 or 12) of an INN of digits: the n-1 digits before it, weighted
// by the last n-1 of these weights, sum modulo 11, then modulo 10.
int INNCheckDigit(const std::u16string& inn, size_t n) {
    static constexpr int kWeights[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    int sum = 0;
    for (size_t i = 0; i + 1 < n; ++i)
        sum += (inn[i] - u'0') * kWeights[12 - n + i];
    return sum % 11 % 10;
}

bool DigitAt(const std::u16string& inn, size_t position, int digit) {
    return inn[position - 1] - u'0' == digit;
}

std::u16string ZeroPadLeft(const std::u16string& text, size_t width) {
    if (text.size() >= width)
        return text.substr(0, width);
    return std::u16string(width - text.size(), u'0') + text;
}

// CRC-16 with polynomial 0x1021 and start value 0xFFFF, most significant bit first, no final XOR; each
// UTF-16 unit gives its low byte.
uint16_t Crc16(const std::u16string& text) {
    uint16_t crc = 0xFFFF;
    for (char16_t unit : text) {
        crc ^= static_cast<uint16_t>((unit & 0xFF) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc =
                (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

std::u16string Decimal(uint32_t value) {
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

} // namespace

Outcome CheckINN(const std::u16string& inn) {
    if (inn.size() != 10 && inn.size() != 12)
        return Refuse(ResultCode::INNWrongLength);
    if (!AllDigits(inn))
        return Refuse(ResultCode::INNNotDigits);
    const bool valid = inn.size() == 10 ? DigitAt(inn, 10, INNCheckDigit(inn, 10))
                                        : DigitAt(inn, 11, INNCheckDigit(inn, 11)) &&
                                              DigitAt(inn, 12, INNCheckDigit(inn, 12));
    return valid ? Outcome{} : Refuse(ResultCode::INNWrongCheckDigits);
}

std::u16string RNMCheckPart(const std::u16string& registerNumber, const std::u16string& inn,
                            const std::u16string& serialNumber) {
    const uint16_t crc =
        Crc16(ZeroPadLeft(registerNumber, 10) + ZeroPadLeft(inn, 12) + ZeroPadLeft(serialNumber, 20));
    return ZeroPadLeft(Decimal(crc), 6);
}

Outcome CheckRNM(const std::u16string& rnm, const std::u16string& inn, const std::u16string& serialNumber) {
    if (rnm.size() != 16)
        return Refuse(ResultCode::RNMWrongLength);
    if (!AllDigits(rnm))
        return Refuse(ResultCode::RNMNotDigits);
    if (rnm.substr(10) != RNMCheckPart(rnm.substr(0, 10), inn, serialNumber))
        return Refuse(ResultCode::RNMWrongCheckValue);
    return {};
}

Outcome CheckTaxSystem(int32_t taxType) {
    if (taxType == 0)
        return Refuse(ResultCode::NoTaxSystem);
    if (taxType < 0 || taxType > 63)
        return Refuse(ResultCode::TaxSystemOutOfRange);
    return {};
}

Outcome CheckWorkMode(int32_t workMode) {
    return workMode >= 0 && workMode <= 127 ? Outcome{} : Refuse(ResultCode::WorkModeOutOfRange);
}

Outcome CheckReasonCode(int32_t reasonCode) {
    return reasonCode >= 1 && reasonCode <= 4 ? Outcome{} : Refuse(ResultCode::ReasonCodeOutOfRange);
}
