// UTF-8 <-> UTF-16 where the core meets byte strings: unchanged round trips, U+FFFD for broken input.

#include "platform/runtime/TextCodec.h"
#include "platform/runtime/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCodec, RoundTripKeepsEveryCharacter) {
    const std::u16string texts[] = {
        u"",
        u"OFDParams",
        u"Регистрация ККТ: ИНН 7700000000",
        u"ёЁ№«»—",
        u"smile \U0001F600 end", // a surrogate pair
        std::u16string(1, u'\0') + u"x",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(ToUtf8(text));
        EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    }
}

TEST(TextCodec, EncodesTheUtf8BytesOfEachRange) {
    EXPECT_EQ(ToUtf8(u"A"), "\x41");
    EXPECT_EQ(ToUtf8(u"Ж"), "\xD0\x96");
    EXPECT_EQ(ToUtf8(u"€"), "\xE2\x82\xAC");
    EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
    EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80").size(), 2u);
}

TEST(TextCodec, LoneSurrogateBecomesReplacementCharacter) {
    EXPECT_EQ(ToUtf8(std::u16string{u'a', char16_t(0xD83D), u'b'}), "a\xEF\xBF\xBD"
                                                                    "b");
    EXPECT_EQ(ToUtf8(std::u16string{char16_t(0xDE00)}), "\xEF\xBF\xBD");
}

struct Malformed {
    std::string bytes;
    std::u16string expected;
};

TEST(TextCodec, MalformedUtf8BecomesReplacementCharacter) {
    const Malformed cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},       // a byte that never starts a character
        {"\x80", u"\uFFFD"}, // a continuation byte alone
        {"\xD0", u"\uFFFD"}, // truncated at the end
        {"\xD0"
         "A",
         u"\uFFFDA"},                                      // lead byte followed by a non-continuation
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong "/"
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong in three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xD0\x9F\xD1", u"П\uFFFD"},                      // good character, then a truncated one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FromUtf8(c.bytes), c.expected);
    }
}

TEST(Exception, WhatGivesTheMessageInUtf8) {
    const Exception error(u"Ошибка -1, Нет связи");
    EXPECT_EQ(error.Message(), u"Ошибка -1, Нет связи");
    EXPECT_STREQ(error.what(), "Ошибка -1, Нет связи");
}

} // namespace
