#pragma once
// Text <-> integer as the platform does it.

#include <cstdint>
#include <string>
#include <string_view>

// Leading blanks, an optional sign, then decimal digits within the signed 32-bit range, or "$", "x" or
// "0x" (either case) and hexadecimal digits whose value fits in 32 bits (that bit pattern is the value).
// Anything else, the empty text included, raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::u16string_view text);

// Like StrToInt, without raising: false where StrToInt would raise.
bool TryStrToInt(std::u16string_view text, int32_t& value);

std::u16string IntToStr(int64_t value);
