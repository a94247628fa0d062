#pragma once
// UTF-8 <-> UTF-16 for the few places where the Qt-free core meets byte strings (files, std::exception).

#include <string>
#include <string_view>

std::string ToUtf8(std::u16string_view text);
// Malformed input becomes U+FFFD rather than an error: the callers read files that anyone may edit.
std::u16string FromUtf8(std::string_view text);
