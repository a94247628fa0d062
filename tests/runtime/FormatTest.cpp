// The format strings of the reports: widths in UTF-16 characters, upper-case hex of the 32 bits taken
// as unsigned, zero-filled precision, and the error for an argument that does not fit its form.

#include "platform/runtime/Format.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The call is held as a function so that it runs inside the test body and not while the parameter
// list is built; an exception from it then counts against its own case.
struct FormatCase {
    const char* what;
    std::function<std::u16string()> format;
    std::u16string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FormatCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.what;
}

class FormatCases : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatCases, GivesTheReportText) {
    // Both sides are turned into UTF-8 so that a mismatch prints as readable text rather than as a
    // list of 16-bit numbers.
    EXPECT_EQ(ToUtf8(GetParam().format()), ToUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormatCases,
    testing::Values(
        // value line: a Cyrillic name pads to 26 characters, not 26 bytes
        FormatCase{"cyrillic name",
                   [] {
                       // The star takes its width from the argument list, ahead of the text it
                       // pads: 26 is used up first, then the name, then the value. The name has 6
                       // characters, so 20 blanks follow; counted as its 12 UTF-8 bytes it would
                       // get 14.
                       return Format(u"%-*s: %s", {26, u"Модель", u"ККТ-Тест"});
                   },
                   u"Модель                    : ККТ-Тест"},
        FormatCase{"latin name",
                   [] {
                       return Format(u"%-*s: %s", {26, u"INN", u"7700000000"});
                   },
                   u"INN                       : 7700000000"},
        FormatCase{"name exactly the width",
                   [] {
                       // Width and length are both 6, so no blank comes between the name and the
                       // colon.
                       return Format(u"%-*s: %s", {6, u"Модель", u"x"});
                   },
                   u"Модель: x"},
        FormatCase{
            "longer name is not cut",
            [] {
                // The width is a minimum. This name has 42 characters, 16 more than the width, and
                // comes out whole with no padding.
                return Format(u"%-*s: %s", {26, u"Признак исчерпания ресурса ФН (до 30 дней)", u"[да]"});
            },
            u"Признак исчерпания ресурса ФН (до 30 дней): [да]"},
        FormatCase{"empty name and value",
                   [] {
                       // An empty name still fills its column with 3 blanks, while an empty value
                       // without a width adds nothing.
                       return Format(u"%-*s: %s", {3, u"", u""});
                   },
                   u"   : "},
        FormatCase{"right-justified width", [] { return Format(u"[%5s]", {u"ФН"}); }, u"[   ФН]"},
        FormatCase{"mode and text",
                   [] {
                       return Format(u"%d, %s", {4, u"Открытая смена"});
                   },
                   u"4, Открытая смена"},
        FormatCase{"negative mode",
                   [] {
                       return Format(u"%d, %s", {-1, u""});
                   },
                   u"-1, "},
        FormatCase{"hex 4 of 641",
                   [] {
                       // The precision is the least number of digits: 641 is 281 in hex, so one
                       // zero goes in front. The "h" is plain text of the format, and the number
                       // is passed twice because each form uses up an argument of its own.
                       return Format(u"%.4xh, %d", {641, 641});
                   },
                   u"0281h, 641"},
        FormatCase{"hex 4 of 0",
                   [] {
                       return Format(u"%.4xh, %d", {0, 0});
                   },
                   u"0000h, 0"},
        FormatCase{"hex 4 of 255",
                   [] {
                       // The digits come out in upper case although the form is written with a
                       // small x.
                       return Format(u"%.4xh, %d", {255, 255});
                   },
                   u"00FFh, 255"},
        FormatCase{"hex 4 wider than the precision",
                   [] {
                       // Five hex digits against a precision of 4: the number is never shortened
                       // to fit.
                       return Format(u"%.4xh, %d", {0x12345, 0x12345});
                   },
                   u"12345h, 74565"},
        FormatCase{"hex 2 of 16",
                   [] {
                       return Format(u"%.2xh, %s", {16, u"Смена открыта"});
                   },
                   u"10h, Смена открыта"},
        FormatCase{"hex 2 of 1",
                   [] {
                       return Format(u"%.2xh, %s", {1, u"Настройка ФН"});
                   },
                   u"01h, Настройка ФН"},
        FormatCase{"hex 2 of -1",
                   [] {
                       // The sign is not shown in hex. The 32 bits of -1 read as unsigned are
                       // 4294967295, which gives eight digits in spite of the precision of 2.
                       return Format(u"%.2xh, %s", {-1, u"Неизвестное значение"});
                   },
                   u"FFFFFFFFh, Неизвестное значение"},
        FormatCase{"hex 2 of INT32_MIN",
                   [] {
                       // The lowest value has no positive counterpart in 32 bits, so a conversion
                       // that simply negated it before writing the digits would overflow.
                       return Format(u"%.2xh, %d", {INT32_MIN, INT32_MIN});
                   },
                   u"80000000h, -2147483648"},
        FormatCase{"hex 2 and decimal",
                   [] {
                       // 171 is 10 * 16 + 11, hence the digits A and B.
                       return Format(u"%.2xh, %d", {171, 171});
                   },
                   u"ABh, 171"},
        FormatCase{"hex 2 of -2 and decimal",
                   [] {
                       // The same argument is read in two ways within one text: as unsigned for
                       // the hex form, 4294967296 - 2, and as signed for the decimal one.
                       return Format(u"%.2xh, %d", {-2, -2});
                   },
                   u"FFFFFFFEh, -2"},
        FormatCase{"task item",
                   [] {
                       // With %d the precision fills with zeros as well, so 1 becomes 01; the next
                       // case has two digits already and stays as it is.
                       return Format(u"%.2d. %s", {1, u"Подключение"});
                   },
                   u"01. Подключение"},
        FormatCase{"task item 12",
                   [] {
                       return Format(u"%.2d. %s", {12, u"x"});
                   },
                   u"12. x"},
        FormatCase{"precision keeps the sign in front", [] { return Format(u"%.3d", {-5}); }, u"-005"},
        FormatCase{"unsigned -1", [] { return Format(u"%u", {-1}); }, u"4294967295"},
        FormatCase{"unsigned INT32_MIN", [] { return Format(u"%u", {INT32_MIN}); }, u"2147483648"},
        FormatCase{"unsigned 7", [] { return Format(u"%u", {7}); }, u"7"},
        FormatCase{"list index", [] { return Format(u"List index out of bounds (%d)", {3}); },
                   u"List index out of bounds (3)"},
        FormatCase{"list index -1", [] { return Format(u"List index out of bounds (%d)", {-1}); },
                   u"List index out of bounds (-1)"},
        FormatCase{"percent sign", [] { return Format(u"100%% %d", {5}); }, u"100% 5"},
        FormatCase{"surrogate pair counts as two",
                   [] {
                       // The character lies outside the 16-bit range and takes two UTF-16 units,
                       // so a width of 4 leaves room for two blanks, not three.
                       return Format(u"%-*s|", {4, u"\U0001F600"});
                   },
                   u"\U0001F600  |"}));

// A call that has to fail, so there is no expected text; the function delays the call until the
// test is ready to catch its exception.
struct BadFormat {
    const char* what;
    std::function<std::u16string()> format;
};

void PrintTo(const BadFormat& c, std::ostream* os) {
    *os << c.what;
}

class FormatMismatch : public testing::TestWithParam<BadFormat> {};

TEST_P(FormatMismatch, RaisesEConvertError) {
    // The type matters here: any other exception, or none, fails the case.
    EXPECT_THROW(GetParam().format(), EConvertError);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FormatMismatch,
    testing::Values(BadFormat{"text for %d",
                              [] {
                                  // The text looks like a number, yet it is not converted: the
                                  // kind of the argument decides, not its content.
                                  return Format(u"%d, %s", {u"4", u"x"});
                              }},
                    BadFormat{"number for %s",
                              [] {
                                  // The first form fits its argument and the second does not, so a
                                  // good beginning does not save the call.
                                  return Format(u"%d, %s", {4, 5});
                              }},
                    BadFormat{"text for the width",
                              [] {
                                  return Format(u"%-*s: %s", {u"26", u"a", u"b"});
                              }},
                    BadFormat{"text for %x", [] { return Format(u"%.2xh", {u"10"}); }},
                    BadFormat{"missing argument",
                              [] { return Format(u"List index out of bounds (%d)", {}); }},
                    BadFormat{"missing value after the width",
                              [] {
                                  // The star takes 26 and the first %s takes the name, which
                                  // leaves nothing for the second %s.
                                  return Format(u"%-*s: %s", {26, u"a"});
                              }},
                    BadFormat{"unknown form", [] { return Format(u"%q", {1}); }},
                    BadFormat{"lone percent at the end", [] { return Format(u"abc %", {1}); }}));

// The message quotes the whole format string and not the form or the argument that failed, so the
// text alone tells which call it was.
TEST(Format, MismatchMessageNamesTheFormat) {
    try {
        Format(u"%d, %s", {u"4", u"x"});
        // Without this line a call that raised nothing would pass, since the check of the message
        // sits in the handler.
        FAIL() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(ToUtf8(error.Message()), "Format '%d, %s' invalid or incompatible with argument");
    }
}

} // namespace
