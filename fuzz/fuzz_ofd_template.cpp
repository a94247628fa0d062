// An OFD settings template file as the page loads it, which anyone may have written or cut short: any
// bytes give the ten values, nothing (no OFDParams root), or the loader's own error, never a crash, a
// hang or a leak. Values that were read write back to a file that reads as the same values.

#include "fuzz/FuzzCheck.h"
#include "pages/OFDTemplate.h"
#include "platform/runtime/Exception.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<OFDTemplateValues> values;
    try {
        values =
            ParseOFDTemplate(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const Exception&) {
        return 0; // refused with a reason the page shows
    }
    if (!values)
        return 0;
    const QByteArray written = BuildOFDTemplate(*values);
    const std::optional<OFDTemplateValues> again = ParseOFDTemplate(written);
    FuzzCheck(again.has_value() && *again == *values,
              "values read from a template do not survive saving and loading again");
    return 0;
}
