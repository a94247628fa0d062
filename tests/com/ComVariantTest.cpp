// VARIANT <-> OleVariant in the adapter, on raw VARIANTs: the bits of a VARIANT_BOOL, BSTR lengths that
// count embedded zeros, dates unchanged, and the kinds a control may answer with beyond the contract's.

#include "driver/com/ComVariant.h"
#include "driver/com/ComPtr.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A VARIANT_BOOL is 16 bits wide and automation's true is -1, all bits set. A plain C++ true
// stored as 1 would fail a receiver that compares with VARIANT_TRUE, so the raw value is checked
// as well as the type.
TEST(ComVariant, BooleansGoOutAsMinusOneAndZero) {
    ScopedVariant yes, no;
    ToVariant(OleVariant::Boolean(true), *yes.Get());
    ToVariant(OleVariant::Boolean(false), *no.Get());
    EXPECT_EQ(V_VT(&yes.Value()), VT_BOOL);
    EXPECT_EQ(V_BOOL(&yes.Value()), -1);
    EXPECT_EQ(V_VT(&no.Value()), VT_BOOL);
    EXPECT_EQ(V_BOOL(&no.Value()), 0);
}

TEST(ComVariant, AnyNonZeroVariantBoolReadsAsTrue) {
    // Each value catches a different shortcut: 1 fails a comparison with -1, and 0x100 has a zero
    // low byte, so it would read as false if narrowed to 8 bits.
    for (const VARIANT_BOOL bits : {VARIANT_BOOL(-1), VARIANT_BOOL(1), VARIANT_BOOL(0x100)}) {
        SCOPED_TRACE(bits);
        VARIANT raw;
        V_VT(&raw) = VT_BOOL;
        V_BOOL(&raw) = bits;
        const OleVariant read = FromVariant(raw);
        EXPECT_EQ(read.GetKind(), OleVariant::Kind::Boolean);
        EXPECT_TRUE(read.AsBoolean());
        EXPECT_TRUE(VariantIsTrue(read));
    }
    VARIANT raw;
    V_VT(&raw) = VT_BOOL;
    V_BOOL(&raw) = 0;
    EXPECT_FALSE(FromVariant(raw).AsBoolean());
}

TEST(ComVariant, TextKeepsEveryUtf16UnitBothWays) {
    // The explicit count 8 is 2 letters, the zero and 5 letters; without it the constructor would
    // stop at the zero and keep 2 units. The last text exceeds 65535 units.
    const std::u16string texts[] = {
        u"",
        u"ООО «Ромашка», ИНН 7700000000",
        u"ёЁ№ \U0001F600",               // a surrogate pair stays two units
        std::u16string(u"до\0после", 8), // an embedded zero does not end the text
        std::u16string(70000, u'Ж'),     // longer than any 16-bit length
    };
    for (const auto& text : texts) {
        // Only the first 40 units go into the trace, so a failure on the 70000-unit text stays
        // readable.
        SCOPED_TRACE(ToUtf8(text.substr(0, 40)));
        ScopedVariant out;
        ToVariant(OleVariant(text), *out.Get());
        // A fatal check, because V_BSTR on another type would take unrelated union bits for a
        // pointer.
        ASSERT_EQ(V_VT(&out.Value()), VT_BSTR);
        // SysStringLen reads the length stored with the BSTR instead of looking for a terminator:
        // 8 for the text with the embedded zero, where a scan would give 2.
        EXPECT_EQ(SysStringLen(V_BSTR(&out.Value())), text.size());
        const OleVariant back = FromVariant(out.Value());
        EXPECT_EQ(back.GetKind(), OleVariant::Kind::String);
        EXPECT_EQ(back.AsString(), text);
    }
}

TEST(ComVariant, DatesAndIntegersPassUnchanged) {
    // All three are exact in binary, so they can be compared for equality. In a negative date the
    // fraction still counts forward within the day: -1.25 is 06:00 on the day before day zero.
    for (const double date : {45366.5, -1.25, 0.0}) {
        ScopedVariant out;
        ToVariant(OleVariant::Date(date), *out.Get());
        ASSERT_EQ(V_VT(&out.Value()), VT_DATE);
        EXPECT_EQ(V_DATE(&out.Value()), date);
        EXPECT_EQ(FromVariant(out.Value()), OleVariant::Date(date));
    }
    // The minimum is written as a subtraction because 2147483648 does not fit an int; the literal
    // would have a wider type and the list's elements would no longer share one.
    for (const int32_t number : {0, -1, 2147483647, -2147483647 - 1}) {
        ScopedVariant out;
        ToVariant(OleVariant(number), *out.Get());
        ASSERT_EQ(V_VT(&out.Value()), VT_I4);
        EXPECT_EQ(V_I4(&out.Value()), number);
        EXPECT_EQ(FromVariant(out.Value()), OleVariant(number));
    }
    ScopedVariant empty;
    ToVariant(OleVariant(), *empty.Get());
    EXPECT_EQ(V_VT(&empty.Value()), VT_EMPTY);
}

TEST(ComVariant, OtherKindsAControlMayAnswerWith) {
    struct Case {
        const char* name;
        // The cases hold only scalars and a null BSTR, so copying the VARIANT by value shares no
        // resource and nothing has to be cleared.
        VARIANT raw;
        OleVariant expected;
    };
    auto make = [](VARTYPE type, auto set) {
        VARIANT raw;
        VariantInit(&raw);
        V_VT(&raw) = type;
        set(raw);
        return raw;
    };
    // 4294967295 is 0xFFFFFFFF, the same 32 bits as -1. The half in 2.5 goes to the even
    // neighbour, 2, not up to 3. A null BSTR is automation's empty text, so it is expected as a
    // string, while VT_NULL becomes the empty value.
    const Case cases[] = {
        {"VT_I2 -7", make(VT_I2, [](VARIANT& v) { V_I2(&v) = -7; }), OleVariant(-7)},
        {"VT_UI1 200", make(VT_UI1, [](VARIANT& v) { V_UI1(&v) = 200; }), OleVariant(200)},
        {"VT_UI4 keeps its 32 bits", make(VT_UI4, [](VARIANT& v) { V_UI4(&v) = 4294967295u; }),
         OleVariant(-1)},
        {"VT_R8 2.5 rounds to even", make(VT_R8, [](VARIANT& v) { V_R8(&v) = 2.5; }), OleVariant(2)},
        {"VT_R8 -1", make(VT_R8, [](VARIANT& v) { V_R8(&v) = -1.0; }), OleVariant(-1)},
        {"VT_NULL", make(VT_NULL, [](VARIANT&) {}), OleVariant()},
        {"null BSTR", make(VT_BSTR, [](VARIANT& v) { V_BSTR(&v) = nullptr; }), OleVariant(u"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FromVariant(c.raw), c.expected);
    }
}

// What a control may answer for a property, read as the property's kind; "<error> ..." is the message.
TEST(ComVariant, AnswersAreReadAsThePropertysKind) {
    struct Case {
        const char* name;
        VARIANT raw;
        PropertyKind kind;
        std::string expected;
    };
    auto make = [](VARTYPE type, auto set) {
        VARIANT raw;
        VariantInit(&raw);
        V_VT(&raw) = type;
        set(raw);
        return raw;
    };
    // The by-reference cases store the addresses of these two, which must stay valid until the
    // loop below converts them; being static, they also need no capture in the lambdas.
    static LONG referenced = 42;
    static double date = 45366.75;
    CY money{};
    // A CY counts ten-thousandths, so this is 3000000000. It fits 32 bits only as unsigned, and
    // read as a signed integer it is 3000000000 - 4294967296 = -1294967296.
    money.int64 = 30000000000000; // 3000000000.0000
    // 2^32 needs a 33rd bit, so it is an overflow error (8002000A); keeping its low 32 bits would
    // silently give 0. A null reference gives the pointer error 80004003.
    const Case cases[] = {
        {"VT_R4 0.75 as a date", make(VT_R4, [](VARIANT& v) { V_R4(&v) = 0.75f; }), PropertyKind::Date,
         "date 0.75"},
        {"VT_BYREF|VT_R8 as a date", make(VT_BYREF | VT_R8, [](VARIANT& v) { V_R8REF(&v) = &date; }),
         PropertyKind::Date, "date 45366.75"},
        {"VT_CY 3000000000 as an integer", make(VT_CY, [&](VARIANT& v) { V_CY(&v) = money; }),
         PropertyKind::Int, "int -1294967296"},
        {"VT_UI8 2^32 as an integer", make(VT_UI8, [](VARIANT& v) { V_UI8(&v) = 4294967296ull; }),
         PropertyKind::Int, "<error> OLE error 8002000A: FiscalSign"},
        {"VT_R8 2.5 as an integer rounds to even", make(VT_R8, [](VARIANT& v) { V_R8(&v) = 2.5; }),
         PropertyKind::Int, "int 2"},
        {"VT_BYREF|VT_I4 as an integer",
         make(VT_BYREF | VT_I4, [](VARIANT& v) { V_I4REF(&v) = &referenced; }), PropertyKind::Int, "int 42"},
        {"null VT_BYREF|VT_I4", make(VT_BYREF | VT_I4, [](VARIANT& v) { V_I4REF(&v) = nullptr; }),
         PropertyKind::Int, "<error> OLE error 80004003: FiscalSign"},
        {"VT_I4 0 as a Boolean", make(VT_I4, [](VARIANT& v) { V_I4(&v) = 0; }), PropertyKind::Bool, "bool 0"},
        {"VT_I4 -7 as text", make(VT_I4, [](VARIANT& v) { V_I4(&v) = -7; }), PropertyKind::Str, "text -7"},
        {"VT_NULL as an integer", make(VT_NULL, [](VARIANT&) {}), PropertyKind::Int, "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string read;
        try {
            // The name passed here ends up in the error text, as in "OLE error 8002000A:
            // FiscalSign".
            const OleVariant value = FromVariantAs(c.raw, c.kind, u"FiscalSign");
            char text[64];
            // Chosen by the kind that came back, not the one asked for, so a conversion to the
            // wrong kind shows in the text. VT_NULL asked for as an integer thus reads "empty",
            // not "int 0".
            switch (value.GetKind()) {
            case OleVariant::Kind::Empty:
                read = "empty";
                break;
            case OleVariant::Kind::Integer:
                read = "int " + std::to_string(value.AsInteger());
                break;
            case OleVariant::Kind::Boolean:
                read = "bool " + std::to_string(value.AsBoolean());
                break;
            case OleVariant::Kind::Date:
                // 17 significant digits tell any two doubles apart, and exact values such as
                // 45366.75 still print short.
                std::snprintf(text, sizeof text, "date %.17g", value.AsDate());
                read = text;
                break;
            case OleVariant::Kind::String:
                read = "text " + ToUtf8(value.AsString());
                break;
            }
        } catch (const EOleException& error) {
            read = "<error> " + ToUtf8(error.Message());
        }
        EXPECT_EQ(read, c.expected);
    }
}

TEST(ComVariant, AValueThatFitsNoKindIsAnAutomationError) {
    VARIANT big;
    V_VT(&big) = VT_R8;
    // 1e12 is beyond even the unsigned 32-bit range, so there are no 32 bits to keep as with
    // 4294967295.
    V_R8(&big) = 1e12;
    EXPECT_THROW(FromVariant(big), EOleException);
    // A reference to nothing is refused before it is followed.
    VARIANT nothing;
    V_VT(&nothing) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&nothing) = nullptr;
    EXPECT_THROW(FromVariant(nothing), EOleException);
}

} // namespace
