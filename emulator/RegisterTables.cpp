#include "emulator/RegisterTables.h"

#include "platform/runtime/SysUtils.h"

namespace {

// Only WriteTableField looks at this. Reads ignore it, and TableValueProblem still applies the
// limits to fields that a table write may not change.
enum class FieldAccess {
    ReadWrite,
    ReadOnly,          // the serial numbers of the register and of its fiscal drive
    SetByRegistration, // what the fiscal drive fixes at registration; changed only by re-registration
};

// The kind decides which accessor pair is called, without a null check, so a Text entry must carry
// the text pair and an Integer entry the integer pair.
struct TableField {
    int32_t table;
    int32_t field;
    const char16_t* name;
    FieldKind kind;
    FieldAccess access;
    int32_t maxLength; // text fields, in UTF-16 units
    int32_t minimum;   // integer fields
    int32_t maximum;
    // Reading and writing each have their own accessor, so reading needs no writable state.
    const std::u16string* (*readText)(const DeviceState&);
    std::u16string* (*writeText)(DeviceState&);
    const int32_t* (*readInteger)(const DeviceState&);
    int32_t* (*writeInteger)(DeviceState&);
};

// Each macro fills all four accessor slots in the order they are declared above, with nullptr for
// the other kind. Reordering the struct members means reordering both macros.
#define TEXT(member)                                                                                         \
    [](const DeviceState& s) { return &s.member; }, [](DeviceState& s) { return &s.member; }, nullptr, nullptr
#define INTEGER(member)                                                                                      \
    nullptr, nullptr, [](const DeviceState& s) { return &s.member; }, [](DeviceState& s) { return &s.member; }

// Locate takes the first match, so a table and field pair must appear once. The limits that do not
// apply to an entry's kind are left at 0. The maximum 63 is six bits all set (32+16+8+4+2+1), and
// 127 is seven.
const TableField kFields[] = {
    {18, 1, u"заводской номер ККТ", FieldKind::Text, FieldAccess::ReadOnly, 20, 0, 0, TEXT(serialNumber)},
    {18, 2, u"ИНН пользователя", FieldKind::Text, FieldAccess::SetByRegistration, 12, 0, 0, TEXT(tables.inn)},
    {18, 3, u"РНМ", FieldKind::Text, FieldAccess::SetByRegistration, 16, 0, 0, TEXT(tables.rnm)},
    {18, 4, u"заводской номер ФН", FieldKind::Text, FieldAccess::ReadOnly, 16, 0, 0,
     TEXT(fiscalDrive.serialNumber)},
    {18, 5, u"система налогообложения", FieldKind::Integer, FieldAccess::SetByRegistration, 0, 0, 63,
     INTEGER(tables.taxType)},
    {18, 6, u"режим работы", FieldKind::Integer, FieldAccess::SetByRegistration, 0, 0, 127,
     INTEGER(tables.workMode)},
    {18, 7, u"пользователь", FieldKind::Text, FieldAccess::ReadWrite, 64, 0, 0, TEXT(tables.user)},
    {18, 8, u"оператор", FieldKind::Text, FieldAccess::ReadWrite, 64, 0, 0, TEXT(tables.operatorName)},
    {18, 9, u"адрес расчетов", FieldKind::Text, FieldAccess::ReadWrite, 128, 0, 0, TEXT(tables.address)},
    {18, 10, u"наименование ОФД", FieldKind::Text, FieldAccess::ReadWrite, 64, 0, 0, TEXT(tables.ofdName)},
    {18, 11, u"адрес сайта ОФД", FieldKind::Text, FieldAccess::ReadWrite, 64, 0, 0, TEXT(tables.ofdUrl)},
    {18, 12, u"ИНН ОФД", FieldKind::Text, FieldAccess::ReadWrite, 12, 0, 0, TEXT(tables.ofdInn)},
    {18, 13, u"адрес сайта налогового органа", FieldKind::Text, FieldAccess::ReadWrite, 64, 0, 0,
     TEXT(tables.taxOfficeUrl)},
    {19, 1, u"сервер ОФД", FieldKind::Text, FieldAccess::ReadWrite, 64, 0, 0, TEXT(tables.ofdServer)},
    {19, 2, u"порт сервера ОФД", FieldKind::Integer, FieldAccess::ReadWrite, 0, 0, 65535,
     INTEGER(tables.ofdPort)},
    {19, 3, u"таймаут чтения, с", FieldKind::Integer, FieldAccess::ReadWrite, 0, 0, 600,
     INTEGER(tables.ofdTimeout)},
};

#undef TEXT
#undef INTEGER

// For field 2 of table 19 this gives "поле 2 таблицы 19 (порт сервера ОФД)".
std::u16string FieldName(const TableField& f) {
    return u"поле " + IntToStr(f.field) + u" таблицы " + IntToStr(f.table) + u" (" + f.name + u")";
}

// A text field holds what a receipt can print and a template file can carry: no control character but
// tab, line feed and carriage return, no half of a surrogate pair, not the two non-characters U+FFFE and
// U+FFFF. Gives the position (from 1) of the first character it does not hold, or 0.
size_t InvalidCharacterAt(const std::u16string& text, char16_t& found) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i; // a whole pair
            continue;
        }
        if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) || high || low || c == 0xFFFE || c == 0xFFFF) {
            found = c;
            return i + 1;
        }
    }
    return 0;
}

std::u16string CharacterCode(char16_t c) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string code = u"U+";
    for (int shift = 12; shift >= 0; shift -= 4)
        code += kDigits[(c >> shift) & 0xF];
    return code;
}

// Finds the field, or says which part of the address is wrong.
Outcome Locate(const FieldAddress& a, const TableField*& found) {
    // The address is judged from table to row to field, and the first wrong part is reported:
    // table 17 with row 2 answers NoSuchTable. A table added to kFields must be admitted here too,
    // or its fields stay unreachable.
    if (a.table != 18 && a.table != 19)
        return Refuse(ResultCode::NoSuchTable,
                      u"таблица " + IntToStr(a.table) + u", в этой модели есть таблицы 18 и 19");
    if (a.row != 1)
        return Refuse(ResultCode::NoSuchRow,
                      u"ряд " + IntToStr(a.row) + u" таблицы " + IntToStr(a.table) + u", в таблице один ряд");
    for (const TableField& f : kFields) {
        if (f.table == a.table && f.field == a.field) {
            found = &f;
            return {};
        }
    }
    return Refuse(ResultCode::NoSuchField, u"поле " + IntToStr(a.field) + u" таблицы " + IntToStr(a.table));
}

} // namespace

Outcome ReadTableField(const DeviceState& state, const FieldAddress& address, FieldValue& value) {
    const TableField* f = nullptr;
    if (Outcome located = Locate(address, f); !located.Ok())
        return located;
    // The kind tells the caller which member was filled; the other member keeps whatever it held
    // before the call.
    value.kind = f->kind;
    if (f->kind == FieldKind::Text)
        value.text = *f->readText(state);
    else
        value.integer = *f->readInteger(state);
    return {};
}

Outcome WriteTableField(DeviceState& state, const FieldAddress& address, const FieldValue& value) {
    const TableField* f = nullptr;
    if (Outcome located = Locate(address, f); !located.Ok())
        return located;
    if (f->access == FieldAccess::ReadOnly)
        return Refuse(ResultCode::FieldReadOnly, FieldName(*f));
    if (f->access == FieldAccess::SetByRegistration)
        return Refuse(ResultCode::FieldSetByRegistration, FieldName(*f));
    if (f->kind == FieldKind::Text) {
        if (value.text.size() > static_cast<size_t>(f->maxLength))
            return Refuse(ResultCode::TextTooLong,
                          FieldName(*f) + u", не более " + IntToStr(f->maxLength) + u" символов");
        char16_t found = 0;
        if (const size_t at = InvalidCharacterAt(value.text, found); at != 0)
            return Refuse(ResultCode::InvalidCharacter, FieldName(*f) + u", символ " + CharacterCode(found) +
                                                            u" в позиции " +
                                                            IntToStr(static_cast<int64_t>(at)));
        *f->writeText(state) = value.text;
    } else {
        if (value.integer < f->minimum || value.integer > f->maximum)
            return Refuse(ResultCode::ValueOutOfRange,
                          FieldName(*f) + u", от " + IntToStr(f->minimum) + u" до " + IntToStr(f->maximum));
        *f->writeInteger(state) = value.integer;
    }
    return {};
}

std::u16string TableValueProblem(const DeviceState& state) {
    for (const TableField& f : kFields) {
        if (f.kind == FieldKind::Text) {
            const std::u16string& text = *f.readText(state);
            if (text.size() > static_cast<size_t>(f.maxLength))
                return FieldName(f) + u": длиннее " + IntToStr(f.maxLength) + u" символов";
            char16_t found = 0;
            if (const size_t at = InvalidCharacterAt(text, found); at != 0)
                return FieldName(f) + u": недопустимый символ " + CharacterCode(found) + u" в позиции " +
                       IntToStr(static_cast<int64_t>(at));
        } else {
            const int32_t value = *f.readInteger(state);
            if (value < f.minimum || value > f.maximum)
                return FieldName(f) + u": значение " + IntToStr(value) + u" вне диапазона от " +
                       IntToStr(f.minimum) + u" до " + IntToStr(f.maximum);
        }
    }
    return {};
}
