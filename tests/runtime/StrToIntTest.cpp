// Text to integer as the port and timeout edits use it: what converts, to which value, and the exact
// message of a text that does not.

#include "platform/runtime/Exception.h"
#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One table serves both outcomes: the optional decides which half of the test a text goes through.
struct IntCase {
    std::u16string text;
    std::optional<int32_t> value; // nothing: the text does not convert
};

void PrintTo(const IntCase& c, std::ostream* os) {
    *os << "'" << ToUtf8(c.text) << "'";
}

class StrToIntCases : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntCases, ConvertsOrFailsWithTheTextInTheMessage) {
    const IntCase& c = GetParam();
    // No case expects 12345, so a TryStrToInt that reported success without storing a value would
    // be noticed.
    int32_t tried = 12345;
    const bool ok = TryStrToInt(c.text, tried);
    // A text that converts has to give the same value through both functions; the return keeps it
    // away from the failure checks below.
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
        EXPECT_TRUE(ok);
        EXPECT_EQ(tried, *c.value);
        return;
    }
    EXPECT_FALSE(ok);
    try {
        StrToInt(c.text);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
        // The message carries the text as it was passed, blanks included: "42 " is quoted with its
        // trailing blank.
        EXPECT_EQ(ToUtf8(error.Message()), "'" + ToUtf8(c.text) + "' is not a valid integer value");
    }
}

// The cases sit on both sides of each limit. Decimal stops at the signed range, so 2147483648
// fails, while hex may fill all 32 bits: $FFFFFFFF is -1 and $100000000, which needs 33 bits,
// fails. Blanks are skipped in front but not behind, a tab is not a blank, one sign may precede
// the digits or the prefix, and full-width digits do not count as digits.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntCases,
    testing::Values(
        // decimal, with leading blanks and a sign
        IntCase{u"42", 42}, IntCase{u"  42", 42}, IntCase{u"+42", 42}, IntCase{u"-1", -1}, IntCase{u"0", 0},
        IntCase{u"007", 7}, IntCase{u"70000", 70000}, IntCase{u"2147483647", 2147483647},
        IntCase{u"-2147483648", INT32_MIN}, IntCase{u" -2147483648", INT32_MIN},
        // hexadecimal: "$", "x" and "0x" in either case; the 32-bit pattern is the value
        IntCase{u"$1F", 31}, IntCase{u"x1F", 31}, IntCase{u"X1f", 31}, IntCase{u"0x1F", 31},
        IntCase{u"0X1f", 31}, IntCase{u"  $1F", 31}, IntCase{u"-$1F", -31}, IntCase{u"$FFFFFFFF", -1},
        IntCase{u"$80000000", INT32_MIN}, IntCase{u"$7FFFFFFF", 2147483647},
        // what fails
        IntCase{u"", std::nullopt}, IntCase{u"   ", std::nullopt}, IntCase{u"42 ", std::nullopt},
        IntCase{u"1 2", std::nullopt}, IntCase{u"+", std::nullopt}, IntCase{u"-", std::nullopt},
        IntCase{u"--1", std::nullopt}, IntCase{u"+-1", std::nullopt}, IntCase{u"$", std::nullopt},
        IntCase{u"0x", std::nullopt}, IntCase{u"x", std::nullopt}, IntCase{u"$G", std::nullopt},
        IntCase{u"1F", std::nullopt}, IntCase{u"2147483648", std::nullopt},
        IntCase{u"-2147483649", std::nullopt}, IntCase{u"99999999999", std::nullopt},
        IntCase{u"$100000000", std::nullopt}, IntCase{u"\t42", std::nullopt}, IntCase{u"4,2", std::nullopt},
        IntCase{u"порт", std::nullopt}, IntCase{u"４２", std::nullopt}));

// Caught through the base class, with the UTF-16 message and the UTF-8 what() checked against the
// same text.
TEST(StrToInt, EmptyTextStandsInTheMessageAsEmptyQuotes) {
    try {
        StrToInt(u"");
        FAIL() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(ToUtf8(error.Message()), "'' is not a valid integer value");
        EXPECT_STREQ(error.what(), "'' is not a valid integer value");
    }
}

TEST(StrToInt, CyrillicTextComesBackUnchangedInTheMessage) {
    try {
        StrToInt(u" Порт 1");
        FAIL() << "no error";
    } catch (const EConvertError& error) {
        // Compared in UTF-16 without a conversion. The leading blank, which a valid number may
        // have, is still there inside the quotes.
        EXPECT_EQ(error.Message(), u"' Порт 1' is not a valid integer value");
    }
}

TEST(IntToStr, SignedDecimalOverTheWholeRange) {
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(-1), u"-1");
    EXPECT_EQ(IntToStr(INT32_MIN), u"-2147483648");
    // This value is beyond the signed 32-bit range; a parameter cut to 32 bits would print -1.
    EXPECT_EQ(IntToStr(4294967295LL), u"4294967295");
}

} // namespace
