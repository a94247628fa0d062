// The INN check digits, the CRC-16 and the registration number (RNM), as pure functions of their texts.

#include "platform/runtime/RegistrationNumbers.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>

namespace {

// Test messages go to a narrow stream, so a UTF-16 text has to become UTF-8 before it can be
// printed in a failure.
std::string Printable(const std::u16string& text) {
    return ToUtf8(text);
}

// One row: the text, the expected verdict and the reason, which is printed only when the row
// fails.
struct INNCase {
    std::u16string inn;
    bool valid;
    const char* why;
};

// Twelve-digit texts carry two check digits, and both must match. The rows of a wrong length hold
// digits only, so nothing but their length can make them invalid; 11 zeros would otherwise look
// harmless.
TEST(IsINNValid, AcceptsOnlyTenOrTwelveDigitsWithMatchingCheckDigits) {
    const INNCase cases[] = {
        {u"1234567894", true, "nine digits weighted sum 279, 279 mod 11 = 4"},
        {u"1000000010", true, "weighted sum 10: the remainder 10 gives the check digit 0"},
        {u"7707083893", true, "a company's INN"},
        {u"7736207543", true, "another company's INN"},
        {u"123456789047", true, "11th digit from sum 257, 12th from sum 282"},
        {u"500100732259", true, "a person's INN"},
        {u"1234567895", false, "10th digit one too high"},
        {u"1234567890", false, "10th digit 0 where 4 is due"},
        {u"1000000011", false, "remainder 10 must give 0, not 1"},
        {u"7707083890", false, "a company's INN with its check digit changed"},
        {u"123456789048", false, "12th digit wrong, 11th right"},
        {u"123456789057", false, "11th digit wrong, 12th right for the original"},
        {u"123456789054", false, "11th digit changed, 12th recomputed to match: still invalid"},
        {u"", false, "empty"},
        {u"123456789", false, "9 digits"},
        {u"12345678947", false, "11 digits"},
        {u"1234567890470", false, "13 digits"},
        {u"00000000000", false, "11 zeros"},
    };
    // EXPECT_EQ does not stop the loop, so one failing row still lets the rest be checked.
    for (const auto& c : cases)
        EXPECT_EQ(IsINNValid(c.inn), c.valid) << Printable(c.inn) << ": " << c.why;
}

TEST(IsINNValid, TheChangedEleventhDigitCaseReallyMatchesInItsTwelfth) {
    // 12345678905 weighted by 3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8 sums to 290, and 290 mod 11 = 4: the
    // 12th digit fits the changed 11th, so only the 11th check can refuse it.
    const std::u16string inn = u"123456789054";
    // Positions count from 1 and string indexes from 0, so position 12 is compared with inn[11].
    // The changed 11th digit adds one more 8 to the sum of 282, which gives 290.
    EXPECT_EQ(INNCheckDigit(12, inn), 4);
    EXPECT_EQ(inn[11], u'4');
    // The first ten digits 1234567890 sum to 257, and 257 mod 11 = 4, while the text has 5 there.
    // This mismatch alone makes the number invalid.
    EXPECT_EQ(INNCheckDigit(11, inn), 4);
    EXPECT_EQ(inn[10], u'5');
}

// The digit is the one computed for the position, not the one standing in the text: 1234567890
// ends in 0, yet position 10 yields 4.
struct CheckDigitCase {
    int position;
    std::u16string inn;
    int digit;
};

// The weights depend on the position: 500100732259 gives 148 mod 11 = 5 for position 11 and 141
// mod 11 = 9 for position 12.
TEST(INNCheckDigit, WeighsTheDigitsAheadOfThePosition) {
    const CheckDigitCase cases[] = {
        {10, u"1234567894", 4},
        {10, u"1234567890", 4},
        {10, u"1000000010", 0},
        {10, u"7707083893", 3},
        {11, u"123456789047", 4},
        {12, u"123456789047", 7},
        {12, u"500100732259", 9},
        {11, u"500100732259", 5},
        // only the characters ahead of the position are read: a short text is enough
        {10, u"123456789", 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(INNCheckDigit(c.position, c.inn), c.digit) << c.position << " of " << Printable(c.inn);
}

struct NonDigitCase {
    std::u16string inn;
    std::u16string message;
};

// Each row has a single offending character, at the start, in the middle or in a check digit's own
// place, and the message must quote just that character, not the whole text. Signs, blanks and '$'
// are refused like letters.
TEST(IsINNValid, ANonDigitInTenOrTwelveCharactersIsAConversionErrorNamingIt) {
    const NonDigitCase cases[] = {
        {u"12345678x4", u"'x' is not a valid integer value"},
        {u"x234567894", u"'x' is not a valid integer value"},
        {u"123456789a", u"'a' is not a valid integer value"},
        {u"123456789 ", u"' ' is not a valid integer value"},
        {u" 234567894", u"' ' is not a valid integer value"},
        {u"+234567894", u"'+' is not a valid integer value"},
        {u"1234567Я94", u"'Я' is not a valid integer value"},
        // a digit of another script is not a decimal digit here
        {u"123456789\uFF14", u"'\uFF14' is not a valid integer value"},
        {u"1234567890-7", u"'-' is not a valid integer value"},
        {u"12345678904x", u"'x' is not a valid integer value"},
        {u"$23456789047", u"'$' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        // Reaching ADD_FAILURE means no exception came; it records the failure and the loop goes
        // on. An exception of another type is not caught here and ends the test as failed.
        try {
            IsINNValid(c.inn);
            ADD_FAILURE() << Printable(c.inn) << " raised nothing";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), c.message) << Printable(c.inn);
        }
    }
}

// The length decides before any character is converted. The last text has 11 characters, blanks
// included, so it gives false where a 10 or 12 character text with a blank would raise.
TEST(IsINNValid, OtherLengthsNeverRaiseWhateverTheyHold) {
    for (const std::u16string inn :
         {u"x", u"abcdefghi", u"abcdefghijk", u"abcdefghijklm", u" ", u"12345678 4 "})
        EXPECT_FALSE(IsINNValid(inn)) << Printable(inn);
}

// The width is the exact length of the result, both for shorter and for longer texts.
struct PadCase {
    std::u16string text;
    int width;
    std::u16string padded;
};

// Zeros go in on the left, but an overlong text loses its right end: 12345678901 at width 10
// becomes 1234567890. Width 0 therefore gives an empty text.
TEST(ZeroPadLeft, FillsWithZerosOrKeepsTheFirstCharacters) {
    const PadCase cases[] = {
        {u"", 10, u"0000000000"},
        {u"1234", 10, u"0000001234"},
        {u"1234567890", 10, u"1234567890"},
        {u"12345678901", 10, u"1234567890"},
        {u"АБВ", 5, u"00АБВ"},
        {u"57849", 6, u"057849"},
        {u"0", 6, u"000000"},
        {u"abc", 0, u""},
        {u"", 0, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZeroPadLeft(c.text, c.width), c.padded) << Printable(c.text) << " to " << c.width;
}

// The start value is what the CRC register holds before the first character.
struct CRCCase {
    std::u16string text;
    uint16_t polynomial;
    uint16_t start;
    uint16_t crc;
    const char* why;
};

// The empty text shows that nothing is XORed in at the end, as 0xFFFF comes back unchanged. The
// 42-character text is the register number padded to 10, the INN to 12 and the serial number to
// 20, joined without separators.
TEST(CRC16, MostSignificantBitFirstWithoutFinalXor) {
    const CRCCase cases[] = {
        {u"123456789", 0x1021, 0xFFFF, 0x29B1, "the catalogued check value"},
        {u"123456789", 0x1021, 0x0000, 0x31C3, "the same polynomial from start value 0"},
        {u"", 0x1021, 0xFFFF, 0xFFFF, "no characters leave the start value"},
        {u"000000123400123456789400000000000012345678", 0x1021, 0xFFFF, 57849,
         "register 1234, serial 12345678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRC16(c.text, c.polynomial, c.start), c.crc) << c.why;
}

// U+0410 and U+0010 share the low byte 0x10, so their high bytes must make no difference.
TEST(CRC16, OnlyTheLowByteOfACodeUnitCounts) {
    EXPECT_EQ(CRC16(u"\u0410", 0x1021, 0xFFFF), CRC16(u"\u0010", 0x1021, 0xFFFF));
    // U+0431 and U+0432 have the low bytes 0x31 and 0x32, the codes of '1' and '2'.
    EXPECT_EQ(CRC16(u"\u0431\u0432", 0x1021, 0xFFFF), CRC16(u"12", 0x1021, 0xFFFF));
    // Cyrillic А looks like Latin A but counts as 0x10, not 0x41.
    EXPECT_NE(CRC16(u"\u0410", 0x1021, 0xFFFF), CRC16(u"A", 0x1021, 0xFFFF));
}

struct RNMCase {
    std::u16string registerNumber;
    std::u16string inn;
    std::u16string serialNumber;
    std::u16string rnm;
    const char* why;
};

// The result is 10 characters of register number and 6 of check value. A 16-bit value has at most
// five decimal digits, so the sixth place is filled with a zero: 57849 becomes 057849. The INN and
// serial number show up only through the check value.
TEST(BuildRNM, RegisterNumberToTenThenTheCheckValueToSix) {
    const RNMCase cases[] = {
        {u"1234", u"1234567894", u"12345678", u"0000001234057849", "register 1234, serial 12345678"},
        {u"", u"1234567894", u"12345678", u"0000000000042414", "an empty register number is ten zeros"},
        {u"1234", u"1234567894", u"49914", u"0000001234000000", "a check value of 0"},
        {u"1234", u"1234567894", u"87428", u"0000001234065535", "a check value of 65535"},
        {u"1234", u"1234567894", u"0123456789012345678901234", u"0000001234048843",
         "a serial number of 25 characters enters with its first 20"},
        {u"1234", u"1234567894", u"01234567890123456789", u"0000001234048843",
         "the same first 20 characters alone"},
        {u"12345678901", u"1234567894", u"12345678", u"1234567890003600",
         "a register number of 11 characters keeps its first 10"},
        {u"1234", u"12345678941234", u"12345678", u"0000001234039192", "an INN of 14 keeps its first 12"},
        {u"1234", u"123456789412", u"12345678", u"0000001234039192", "the same first 12 characters alone"},
        {u"12\u0410", u"1234567894", u"12345678", u"000000012\u0410021344", "U+0410 counts as 0x10"},
        {u"12\u0010", u"1234567894", u"12345678", u"000000012\u0010021344", "exactly like U+0010"},
    };
    // In the two rows with U+0410 and U+0010 the check value 021344 is the same, yet the register
    // number keeps its own character in the result.
    for (const auto& c : cases)
        EXPECT_EQ(BuildRNM(c.registerNumber, c.inn, c.serialNumber), c.rnm) << c.why;
}

} // namespace
