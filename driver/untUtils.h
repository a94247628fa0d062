#pragma once
// The program's string table and the small helpers the pages share.

// INNCheckDigit and IsINNValid: the INN check the pages make before registering. It lives with the
// RNM algorithm in the runtime so that the simulated register checks with the very same code.
#include "platform/runtime/RegistrationNumbers.h"

#include <string>
#include <string_view>

class TQuorvel;

// The driver instance for a page's handler. Without it a page can do nothing, and saying so beats
// failing inside the first call: raises Exception "Драйвер ККТ не загружен".
TQuorvel& LoadedDriver();

// The yes/no texts of the reports: BoolText(false) is "[нет]", BoolText(true) is "[да]".
const std::u16string& BoolText(bool value);

// Texts of the program that more than one unit uses.
namespace Strings {
inline constexpr std::u16string_view Yes = u"[да]";
inline constexpr std::u16string_view No = u"[нет]";
inline constexpr std::u16string_view UnknownValue = u"Неизвестное значение";
inline constexpr std::u16string_view Attention = u"Внимание";
inline constexpr std::u16string_view InvalidINN = u"Введен некорректный ИНН";
inline constexpr std::u16string_view NoDriver = u"Драйвер ККТ не загружен";
} // namespace Strings
