// The taxpayer number check on whatever the operator typed or a template carried: it answers, or raises
// the conversion error for a non-digit in a text of 10 or 12 characters, and nothing else. A valid INN is
// all digits, and an RNM built from any input is always 16 characters with a 6-digit check value.

#include "fuzz/FuzzCheck.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/RegistrationNumbers.h"
#include "platform/runtime/TextCodec.h"

#include <algorithm>
#include <cstdint>

namespace {

bool AllDigits(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string inn = FromUtf8(Bytes(data, size));
    const bool checkedLength = inn.size() == 10 || inn.size() == 12;
    try {
        const bool valid = IsINNValid(inn);
        FuzzCheck(!valid || (checkedLength && AllDigits(inn)),
                  "an INN with a wrong length or a non-digit passed");
        FuzzCheck(!checkedLength || AllDigits(inn), "a non-digit in an INN of 10 or 12 did not raise");
    } catch (const EConvertError&) {
        FuzzCheck(checkedLength && !AllDigits(inn), "the check raised on an INN it should have answered");
    }

    // The same text as register number, INN and serial number: whatever their lengths, the RNM keeps its
    // form.
    const std::u16string rnm = BuildRNM(inn, inn, inn);
    FuzzCheck(rnm.size() == 16, "an RNM is not 16 characters");
    FuzzCheck(AllDigits(rnm.substr(10)), "an RNM's check value is not 6 digits");
    return 0;
}
