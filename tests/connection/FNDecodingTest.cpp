// The free functions behind the fiscal drive report: bit tests with their bit numbers taken modulo 32,
// and the four code tables, matched by whole code with every other code unknown.

#include "pages/fmuConnection.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// One row feeds two checks: "set" is the expected answer of TestBit and also picks the text
// expected from BitToStr. Both numbers are signed, so a row can hold a negative value or a
// negative bit number.
struct BitCase {
    int32_t value;
    int32_t bit;
    bool set;
};

// The wrap-around rows can be traced by hand: bit 33 is 33 - 32 = 1, which is set in 2 (binary
// 10), while bit 32 becomes bit 0, which is clear in 2. Bit -1 becomes bit 31, the only one set in
// the lowest int32_t. That value is written as -2147483647 - 1 because 2147483648 does not fit a
// 32-bit int.
TEST(TestBitTest, TestsOneBitWithTheBitNumberModulo32) {
    const BitCase cases[] = {
        {0, 0, false},
        {1, 0, true},
        {3, 1, true},
        {3, 2, false},
        {8, 3, true},
        {7, 3, false},
        {-1, 31, true},
        {0x7FFFFFFF, 31, false},
        {-2147483647 - 1, 31, true},
        {1, 32, true},
        {2, 33, true},
        {2, 32, false},
        {-2147483647 - 1, -1, true},
        {1, 64, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestBit(c.value, c.bit), c.set) << c.value << " bit " << c.bit;
        EXPECT_EQ(BitToStr(c.value, c.bit), c.set ? u"[да]" : u"[нет]") << c.value << " bit " << c.bit;
    }
}

// "function" only labels a failure; the function under test is the one held in "decode". A new row
// must name the same function in both places, or a failure points to the wrong table.
struct CodeCase {
    const char* function;
    std::function<std::u16string(int32_t)> decode;
    int32_t code;
    std::u16string text;
};

// The unknown rows rule out looser matching. 0x03 and 0x11 combine the bits of known document
// types, so a bitwise decoder would accept them, and 257 has the low byte 1, so a decoder that cut
// the code to a byte would call it a serial version.
TEST(FNDecodingTest, EachCodeOfItsTableAndNoOther) {
    const std::u16string unknown = u"Неизвестное значение";
    const CodeCase cases[] = {
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, 0x00, u"Нет открытого документа"},
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, 0x01, u"Отчет о фискализации"},
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, 0x02, u"Отчет об открытии смены"},
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, 0x04, u"Кассовый чек"},
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, 0x08, u"Отчет о закрытии смены"},
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, 0x10, u"Отчет о закрытии фискального режима"},
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, 0x03, unknown},
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, 0x11, unknown},
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, 0x20, unknown},
        {"FNDocumentTypeToStr", FNDocumentTypeToStr, -1, unknown},
        {"FNDocumentDataToStr", FNDocumentDataToStr, 0, u"Нет данных документа"},
        {"FNDocumentDataToStr", FNDocumentDataToStr, 1, u"Получены данные документа"},
        {"FNDocumentDataToStr", FNDocumentDataToStr, 2, unknown},
        {"FNDocumentDataToStr", FNDocumentDataToStr, -1, unknown},
        {"FNSessionStateToStr", FNSessionStateToStr, 0, u"Смена закрыта"},
        {"FNSessionStateToStr", FNSessionStateToStr, 1, u"Смена открыта"},
        {"FNSessionStateToStr", FNSessionStateToStr, 2, unknown},
        {"FNSessionStateToStr", FNSessionStateToStr, -2147483647 - 1, unknown},
        {"FNSoftTypeToStr", FNSoftTypeToStr, 0, u"Отладочная версия"},
        {"FNSoftTypeToStr", FNSoftTypeToStr, 1, u"Серийная версия"},
        {"FNSoftTypeToStr", FNSoftTypeToStr, 257, unknown},
        {"FNSoftTypeToStr", FNSoftTypeToStr, -1, unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.decode(c.code), c.text) << c.function << "(" << c.code << ")";
}

} // namespace
