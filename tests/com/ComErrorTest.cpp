// The system's text for an HRESULT as the error display receives it: the line break and the one final
// full stop taken off (the display adds its own), the code where the system has no text. The texts are
// Wine's English ones, given literally.

#include "driver/com/ComError.h"

#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(ComError, TheSystemsTextLosesItsLineBreakAndOneFullStop) {
    const struct {
        HRESULT code;
        const char* text;
    } cases[] = {
        {E_FAIL, "Call failed"},                    // "Call failed.\r\n"
        {E_ACCESSDENIED, "Access denied"},          // "Access denied.\r\n"
        {E_OUTOFMEMORY, "Out of memory"},           // "Out of memory.\r\n"
        {DISP_E_UNKNOWNNAME, "OLE error 80020006"}, // no text in Wine
        {CO_E_CLASSSTRING, "OLE error 800401F3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToUtf8(SystemErrorText(c.code)), c.text);
    }
}

} // namespace
