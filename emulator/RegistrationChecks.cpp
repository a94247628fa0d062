/*
 * Validates registration data without touching any device state, each check returning an empty
 * Outcome or the refusal for the first rule broken. Length is tested before digits and digits
 * before check values, because the later steps rely on the earlier ones.
 */
#include "emulator/RegistrationChecks.h"

#include "platform/runtime/RegistrationNumbers.h"

#include <algorithm>

namespace {

// True for an empty string as well, so callers test the length first.
bool AllDigits(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

Outcome CheckINN(const std::u16string& inn) {
    if (inn.size() != 10 && inn.size() != 12)
        return Refuse(ResultCode::INNWrongLength);
    if (!AllDigits(inn))
        return Refuse(ResultCode::INNNotDigits);
    // Only digits reach here, so the check cannot raise.
    return IsINNValid(inn) ? Outcome{} : Refuse(ResultCode::INNWrongCheckDigits);
}

std::u16string RNMCheckPart(const std::u16string& registerNumber, const std::u16string& inn,
                            const std::u16string& serialNumber) {
    // Drops the first ten characters of the built number and keeps the check part.
    return BuildRNM(registerNumber, inn, serialNumber).substr(10);
}

Outcome CheckRNM(const std::u16string& rnm, const std::u16string& inn, const std::u16string& serialNumber) {
    if (rnm.size() != 16)
        return Refuse(ResultCode::RNMWrongLength);
    if (!AllDigits(rnm))
        return Refuse(ResultCode::RNMNotDigits);
    // The number's own first ten digits are fed back in and the last six compared with the result.
    if (rnm.substr(10) != RNMCheckPart(rnm.substr(0, 10), inn, serialNumber))
        return Refuse(ResultCode::RNMWrongCheckValue);
    return {};
}

Outcome CheckTaxSystem(int32_t taxType) {
    // Zero gets its own code, so an empty set is told apart from a bad value such as -1 or 64.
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
