// The register's own checks of an INN and of an RNM's check part, on known valid numbers.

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
    // 123456789047 with its 11th digit changed to 5: the 12th digit 4 is right for the first eleven, so
    // only the 11th digit's check refuses it. With the 12th left at 7 both checks fail.
    EXPECT_EQ(CheckINN(u"123456789054").code, ResultCode::INNWrongCheckDigits);
    EXPECT_EQ(CheckINN(u"123456789057").code, ResultCode::INNWrongCheckDigits);
}

TEST(RegistrationChecks, RNMCheckPartOfRegister1234WithINN1234567894AndSerial12345678) {
    EXPECT_EQ(ToUtf8(RNMCheckPart(u"1234", u"1234567894", u"12345678")), "057849");
    EXPECT_TRUE(CheckRNM(u"0000001234057849", u"1234567894", u"12345678").Ok());
}

TEST(RegistrationChecks, TheSerialNumberEntersWithItsFirstTwentyCharactersAndLowBytes) {
    EXPECT_EQ(RNMCheckPart(u"1", u"1234567894", u"123456789012345678901234"),
              RNMCheckPart(u"1", u"1234567894", u"12345678901234567890"));
    EXPECT_EQ(RNMCheckPart(u"1", u"1234567894", u"\u0410"), RNMCheckPart(u"1", u"1234567894", u"\u0010"));
}

} // namespace
