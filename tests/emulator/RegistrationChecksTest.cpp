// The register's own checks of an INN and of an RNM's check part, against the published examples.

#include "emulator/RegistrationChecks.h"

#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

namespace {

TEST(RegistrationChecks, INNCheckDigitsOfTheKnownExamples) {
    for (const std::u16string inn :
         {u"1234567894", u"1000000010", u"123456789047", u"7707083893", u"500100732259"}) {
        SCOPED_TRACE(ToUtf8(inn));
        EXPECT_TRUE(CheckINN(inn).Ok());
    }
    // Changing the 11th digit breaks it even when the 12th is made to match again.
    EXPECT_EQ(CheckINN(u"123456789057").code, ResultCode::INNWrongCheckDigits);
    EXPECT_EQ(CheckINN(u"123456789052").code, ResultCode::INNWrongCheckDigits);
}

TEST(RegistrationChecks, RNMCheckPartOfTheWorkedExample) {
    EXPECT_EQ(ToUtf8(RNMCheckPart(u"1234", u"1234567894", u"12345678")), "057849");
    EXPECT_TRUE(CheckRNM(u"0000001234057849", u"1234567894", u"12345678").Ok());
}

TEST(RegistrationChecks, TheSerialNumberEntersWithItsFirstTwentyCharactersAndLowBytes) {
    EXPECT_EQ(RNMCheckPart(u"1", u"1234567894", u"123456789012345678901234"),
              RNMCheckPart(u"1", u"1234567894", u"12345678901234567890"));
    EXPECT_EQ(RNMCheckPart(u"1", u"1234567894", u"\u0410"), RNMCheckPart(u"1", u"1234567894", u"\u0010"));
}

} // namespace
