#pragma once
// The core's UTF-16 strings and Qt's QString hold the same code units; conversion changes nothing.

#include <QString>
#include <string>

inline QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

inline std::u16string FromQString(const QString& text) {
    return text.toStdU16String();
}
