// The variant conversions the typed driver wrapper relies on, and the comparison with true that decides
// whether the register supports a fiscal drive.

#include "driver/OleVariant.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

namespace {

// Conversion to integer goes by the kind of the value, and anything that yields no 32-bit number
// throws instead of giving 0.
TEST(OleVariant, ToInteger) {
    EXPECT_EQ(OleVariant(-7).AsInteger(), -7);
    EXPECT_EQ(OleVariant().AsInteger(), 0);
    EXPECT_EQ(OleVariant::Boolean(true).AsInteger(), -1);
    // True becomes -1 whatever bits are stored: raw bits 1 do not come through as 1.
    EXPECT_EQ(OleVariant::BooleanBits(1).AsInteger(), -1);
    EXPECT_EQ(OleVariant::Boolean(false).AsInteger(), 0);
    // Text may have a leading blank, and a $ prefix marks hexadecimal: $FF is 15 * 16 + 15 = 255.
    EXPECT_EQ(OleVariant(u" 42").AsInteger(), 42);
    EXPECT_EQ(OleVariant(u"$FF").AsInteger(), 255);
    // A date is rounded to the nearest whole day, so 2.75 gives 3 where cutting off the fraction
    // would give 2.
    EXPECT_EQ(OleVariant::Date(2.75).AsInteger(), 3);
    EXPECT_THROW(OleVariant(u"abc").AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(OleVariant(u"").AsInteger(), EVariantTypeCastError);
    // 3e10 is above 2147483647, the largest 32-bit value, so it is refused instead of wrapping
    // round.
    EXPECT_THROW(OleVariant::Date(3e10).AsInteger(), EVariantTypeCastError);
}

TEST(OleVariant, ToString) {
    // The lowest 32-bit integer is written as a subtraction because the literal 2147483648 does
    // not fit an int before the minus sign is applied.
    EXPECT_EQ(OleVariant(-2147483647 - 1).AsString(), u"-2147483648");
    EXPECT_EQ(OleVariant().AsString(), u"");
    EXPECT_EQ(OleVariant::Boolean(true).AsString(), u"True");
    EXPECT_EQ(OleVariant::BooleanBits(2).AsString(), u"True");
    EXPECT_EQ(OleVariant::Boolean(false).AsString(), u"False");
    EXPECT_EQ(OleVariant(u"  ККТ  ").AsString(), u"  ККТ  ");
}

TEST(OleVariant, ToBoolean) {
    EXPECT_TRUE(OleVariant(1).AsBoolean());
    EXPECT_TRUE(OleVariant(-1).AsBoolean());
    EXPECT_FALSE(OleVariant(0).AsBoolean());
    EXPECT_FALSE(OleVariant().AsBoolean());
    EXPECT_TRUE(OleVariant::BooleanBits(1).AsBoolean());
    // The words for true and false are matched without regard to case; other text has to be a
    // number, where nonzero means true.
    EXPECT_TRUE(OleVariant(u"TRUE").AsBoolean());
    EXPECT_FALSE(OleVariant(u"false").AsBoolean());
    EXPECT_TRUE(OleVariant(u"5").AsBoolean());
    EXPECT_FALSE(OleVariant(u"0").AsBoolean());
    EXPECT_THROW(OleVariant(u"да").AsBoolean(), EVariantTypeCastError);
}

TEST(OleVariant, ToDate) {
    EXPECT_DOUBLE_EQ(OleVariant::Date(45000.5).AsDate(), 45000.5);
    EXPECT_DOUBLE_EQ(OleVariant::Date(-1.25).AsDate(), -1.25);
    EXPECT_DOUBLE_EQ(OleVariant(3).AsDate(), 3.0);
    EXPECT_DOUBLE_EQ(OleVariant().AsDate(), 0.0);
    // Text that looks like a calendar date is not parsed, so it throws like any other unsuitable
    // text.
    EXPECT_THROW(OleVariant(u"01.01.2024").AsDate(), EVariantTypeCastError);
}

TEST(OleVariant, CastErrorNamesBothKinds) {
    try {
        OleVariant(u"abc").AsInteger();
        FAIL() << "no error";
    } catch (const EVariantTypeCastError& error) {
        EXPECT_EQ(ToUtf8(error.Message()), "Could not convert variant of type (OleStr) into type (Integer)");
    }
}

// Equality looks at the kind first: integer -1 differs from Boolean true although true converts to
// -1, and empty differs from 0 although it converts to 0. Two Booleans are compared by truth, not
// by their stored bits.
TEST(OleVariant, EqualityComparesBooleansByTruth) {
    EXPECT_EQ(OleVariant::BooleanBits(1), OleVariant::Boolean(true));
    EXPECT_NE(OleVariant::Boolean(false), OleVariant::Boolean(true));
    EXPECT_NE(OleVariant(-1), OleVariant::Boolean(true));
    EXPECT_EQ(OleVariant(u"x"), OleVariant(u"x"));
    EXPECT_NE(OleVariant(), OleVariant(0));
}

// Holds one input for VariantIsTrue, with a label that is printed when the expectation fails.
struct TrueCase {
    const char* what;
    OleVariant value;
    bool isTrue;
};

// This test is looser than == and stricter than AsBoolean. Integer -1 passes here but is not ==
// Boolean true, while integer 1 fails here although AsBoolean takes it as true. Numbers, numeric
// text and dates have to equal -1, and text that is no number, or is empty, gives false instead of
// throwing.
TEST(VariantIsTrue, EqualsTheBooleanTrue) {
    const TrueCase cases[] = {
        {"Boolean true", OleVariant::Boolean(true), true},
        {"Boolean false", OleVariant::Boolean(false), false},
        {"Boolean bits 1", OleVariant::BooleanBits(1), true},
        {"integer -1", OleVariant(-1), true},
        {"integer 1", OleVariant(1), false},
        {"integer 0", OleVariant(0), false},
        {"empty", OleVariant(), false},
        {"text True", OleVariant(u"True"), true},
        {"text true", OleVariant(u"true"), true},
        {"text -1", OleVariant(u"-1"), true},
        {"text 1", OleVariant(u"1"), false},
        {"text False", OleVariant(u"False"), false},
        {"text yes", OleVariant(u"да"), false},
        {"empty text", OleVariant(u""), false},
        {"date -1", OleVariant::Date(-1.0), true},
        {"date 1", OleVariant::Date(1.0), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VariantIsTrue(c.value), c.isTrue) << c.what;
}

} // namespace
