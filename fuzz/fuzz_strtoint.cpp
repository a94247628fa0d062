// Text to integer, as typed by the operator or read from a file: any text either converts or raises the
// conversion error naming it; the raising and the non-raising form always agree; every integer's own
// decimal text converts back to it.

#include "fuzz/FuzzCheck.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextCodec.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text = FromUtf8(Bytes(data, size));

    int32_t tried = 0;
    const bool converts = TryStrToInt(text, tried);
    try {
        const int32_t value = StrToInt(text);
        FuzzCheck(converts, "StrToInt converted what TryStrToInt refused");
        FuzzCheck(value == tried, "StrToInt and TryStrToInt gave different values");
    } catch (const EConvertError& error) {
        FuzzCheck(!converts, "StrToInt raised on what TryStrToInt converted");
        FuzzCheck(error.Message() == u"'" + text + u"' is not a valid integer value",
                  "the conversion error does not name the text as given");
    }

    if (converts) {
        int32_t back = 0;
        FuzzCheck(TryStrToInt(IntToStr(tried), back) && back == tried,
                  "an integer's decimal text does not convert back to it");
    }
    return 0;
}
