// Tables 18 and 19 through the table accessors' property sequence: what each field keeps, and every
// refusal with the text that names the table, row or field and the limit.

#include "RegisterFixture.h"

namespace {

// Reads and writes single table fields the way a driver client does: choose table, row and field,
// set a value property, call, and look at the answer. The helpers wrap that sequence, and the
// tests feed them rows of cases for text lengths, number ranges, bad addresses and protected
// fields. Within a test the cases share one register, so a value written by one case is what the
// next finds. A refused write is followed, where the address is good, by a fresh read that must
// give the old value.
class Tables : public RegisterFixture {
public:
    void Select(int32_t table, int32_t field, int32_t row = 1) {
        driver->SetTableNumber(table);
        driver->SetRowNumber(row);
        driver->SetFieldNumber(field);
    }
    // Hides the fixture's helper of the same name: this one returns the answer, so a test can
    // expect a refusal.
    Answer WriteText(int32_t table, int32_t field, const std::u16string& value, int32_t row = 1) {
        Select(table, field, row);
        driver->SetValueOfFieldString(value);
        return Call("WriteTable");
    }
    // Sets only the integer property; the text property keeps what an earlier call put there.
    Answer WriteInteger(int32_t table, int32_t field, int32_t value, int32_t row = 1) {
        Select(table, field, row);
        driver->SetValueOfFieldInteger(value);
        return Call("WriteTable");
    }
    // A failed read is reported with the register's own text but does not stop the test, and the
    // property is returned all the same.
    std::string ReadText(int32_t table, int32_t field) {
        Select(table, field);
        EXPECT_EQ(driver->ReadTable(), 0) << Utf8(driver->ResultCodeDescription());
        return Utf8(driver->ValueOfFieldString());
    }
    int32_t ReadInteger(int32_t table, int32_t field) {
        Select(table, field);
        EXPECT_EQ(driver->ReadTable(), 0) << Utf8(driver->ResultCodeDescription());
        return driver->ValueOfFieldInteger();
    }
};

// The length is counted in characters, and the name is the wording that the refusal puts in
// brackets.
struct TextField {
    int32_t table;
    int32_t field;
    size_t maxLength;
    const char* name;
};

// These are the text fields a client may write. Fields 1 to 6 of table 18 are absent because they
// refuse a write whatever its length.
const TextField kTextFields[] = {
    {18, 7, 64, "пользователь"},
    {18, 8, 64, "оператор"},
    {18, 9, 128, "адрес расчетов"},
    {18, 10, 64, "наименование ОФД"},
    {18, 11, 64, "адрес сайта ОФД"},
    {18, 12, 12, "ИНН ОФД"},
    {18, 13, 64, "адрес сайта налогового органа"},
    {19, 1, 64, "сервер ОФД"},
};

// Each field goes through its longest text, one character more, blanks and an empty text, in that
// order. Length is what the write checks here: even field 12, the OFD's INN, takes twelve letters.
TEST_F(Tables, TextFieldsKeepTextUpToTheirLengthCountedInCharacters) {
    for (const TextField& f : kTextFields) {
        SCOPED_TRACE(std::to_string(f.table) + "." + std::to_string(f.field));
        // Cyrillic letters count one each, as the program counts them.
        const std::u16string longest(f.maxLength, u'Ж');
        // At a limit of 64 this text is 128 bytes in UTF-8, so a limit counted in bytes would
        // refuse it.
        EXPECT_ANSWER(WriteText(f.table, f.field, longest), 0, "Ошибок нет");
        EXPECT_EQ(ReadText(f.table, f.field), Utf8(longest));
        EXPECT_ANSWER(WriteText(f.table, f.field, longest + u"Ж"), 25,
                      "Слишком длинная строка: поле " + std::to_string(f.field) + " таблицы " +
                          std::to_string(f.table) + " (" + f.name + "), не более " +
                          std::to_string(f.maxLength) + " символов");
        EXPECT_EQ(ReadText(f.table, f.field), Utf8(longest)) << "a refused write keeps the old value";
        EXPECT_ANSWER(WriteText(f.table, f.field, u"  Ж ж  "), 0, "Ошибок нет");
        EXPECT_EQ(ReadText(f.table, f.field), "  Ж ж  ") << "blanks are kept as they are";
        // An empty text is a valid value and clears the field.
        EXPECT_ANSWER(WriteText(f.table, f.field, u""), 0, "Ошибок нет");
        EXPECT_EQ(ReadText(f.table, f.field), "");
    }
}

// A text field holds what a receipt prints and a template file carries: a character it cannot hold is
// refused with its code and position (counted in UTF-16 units from 1), and the field keeps its value.
struct CharacterCase {
    const char* what;
    std::u16string text;
    const char* refusal; // after the field's name; empty when the text is kept
};

const CharacterCase kCharacterCases[] = {
    {"U+0000 after ООО", std::u16string(u"ООО") + u'\0' + u"Ромашка", ", символ U+0000 в позиции 4"},
    {"U+0000 alone", std::u16string(1, u'\0'), ", символ U+0000 в позиции 1"},
    {"escape U+001B", u"Ромашка\x1b[0m", ", символ U+001B в позиции 8"},
    {"U+001F", u"a\x1f", ", символ U+001F в позиции 2"},
    {"a high surrogate alone at the end", u"Ж\xD800", ", символ U+D800 в позиции 2"},
    {"a low surrogate alone", u"\xDC00Ж", ", символ U+DC00 в позиции 1"},
    {"two high surrogates", u"\xD83D\xD83D\xDE00", ", символ U+D83D в позиции 1"},
    {"the non-character U+FFFF", u"\xFFFF", ", символ U+FFFF в позиции 1"},
    {"the non-character U+FFFE", u"Ж\xFFFE", ", символ U+FFFE в позиции 2"},
    {"tab, line feed and carriage return", u"ООО\t«Ромашка»\r\nг. Тверь", ""},
    {"a pair outside the basic plane", u"Ромашка \xD83C\xDF3C", ""},
    {"U+FFFD and U+007F", u"\xFFFD\x7F", ""},
};

TEST_F(Tables, TextFieldsRefuseCharactersTheyCannotHold) {
    for (const TextField& f : kTextFields) {
        for (const CharacterCase& c : kCharacterCases) {
            SCOPED_TRACE(std::to_string(f.table) + "." + std::to_string(f.field) + ": " + c.what);
            const std::u16string before = u"Ж";
            ASSERT_EQ(WriteText(f.table, f.field, before).code, 0);
            const std::string name = "поле " + std::to_string(f.field) + " таблицы " +
                                     std::to_string(f.table) + " (" + f.name + ")";
            if (*c.refusal) {
                EXPECT_ANSWER(WriteText(f.table, f.field, c.text), 27,
                              "Недопустимый символ в строке: " + name + c.refusal);
                EXPECT_EQ(ReadText(f.table, f.field), Utf8(before));
            } else if (c.text.size() <= f.maxLength) {
                EXPECT_ANSWER(WriteText(f.table, f.field, c.text), 0, "Ошибок нет");
                Select(f.table, f.field);
                ASSERT_EQ(driver->ReadTable(), 0);
                EXPECT_EQ(driver->ValueOfFieldString(), c.text);
            }
        }
    }
    // What was taken survives a restart unchanged.
    ASSERT_EQ(WriteText(18, 7, u"Ромашка \xD83C\xDF3C\t").code, 0);
    Start();
    Select(18, 7);
    ASSERT_EQ(driver->ReadTable(), 0);
    EXPECT_EQ(driver->ValueOfFieldString(), u"Ромашка \xD83C\xDF3C\t");
    EXPECT_TRUE(reports.empty());
}

// The table is not part of the case, since the integer fields that can be written are both in
// table 19.
struct IntegerCase {
    int32_t field;
    int32_t value;
    int32_t code;
    const char* description;
};

const IntegerCase kIntegerCases[] = {
    {2, 0, 0, "Ошибок нет"},
    {2, 65535, 0, "Ошибок нет"},
    {2, -1, 26, "Значение вне допустимого диапазона: поле 2 таблицы 19 (порт сервера ОФД), от 0 до 65535"},
    {2, 65536, 26, "Значение вне допустимого диапазона: поле 2 таблицы 19 (порт сервера ОФД), от 0 до 65535"},
    {2, 70000, 26, "Значение вне допустимого диапазона: поле 2 таблицы 19 (порт сервера ОФД), от 0 до 65535"},
    {3, 0, 0, "Ошибок нет"},
    {3, 600, 0, "Ошибок нет"},
    {3, 601, 26, "Значение вне допустимого диапазона: поле 3 таблицы 19 (таймаут чтения, с), от 0 до 600"},
    {3, -1, 26, "Значение вне допустимого диапазона: поле 3 таблицы 19 (таймаут чтения, с), от 0 до 600"},
};

// The cases are taken at the edges of each range and just beyond them. Order shows in the refused
// ones: after 65535 is stored, -1, 65536 and 70000 must each leave 65535 in place.
TEST_F(Tables, PortAndTimeoutTakeValuesWithinTheirRange) {
    for (const IntegerCase& c : kIntegerCases) {
        SCOPED_TRACE(std::to_string(c.field) + " := " + std::to_string(c.value));
        // Read before the write, as this is the expected value if the write is refused.
        const int32_t before = ReadInteger(19, c.field);
        EXPECT_ANSWER(WriteInteger(19, c.field, c.value), c.code, c.description);
        EXPECT_EQ(ReadInteger(19, c.field), c.code == 0 ? c.value : before);
    }
}

// Runs before any registration: the serial numbers of register and drive are already there, port
// and timeout have defaults, and the OFD server is empty.
TEST_F(Tables, AFactoryRegisterHasItsNumbersAndOFDDefaults) {
    EXPECT_EQ(ReadText(18, 1), "00107700001234");
    EXPECT_EQ(ReadText(18, 4), "9961000100004321");
    EXPECT_EQ(ReadInteger(19, 2), 7790);
    EXPECT_EQ(ReadInteger(19, 3), 60);
    EXPECT_EQ(ReadText(19, 1), "");
}

TEST_F(Tables, TheFieldsKindDecidesWhichValuePropertyIsUsed) {
    // An integer field ignores the text property and a text field the integer one, as the register
    // knows its own fields' kinds.
    Select(19, 2);
    driver->SetValueOfFieldInteger(8080);
    // Both properties are set for one write, with different numbers, so reading 8080 back shows
    // that the text 9999 was passed over.
    driver->SetValueOfFieldString(u"9999");
    ASSERT_EQ(driver->WriteTable(), 0);
    Select(18, 7);
    driver->SetValueOfFieldString(u"ООО Ромашка");
    ASSERT_EQ(driver->WriteTable(), 0);
    EXPECT_EQ(ReadInteger(19, 2), 8080);
    EXPECT_EQ(ReadText(18, 7), "ООО Ромашка");
}

// Table, row and field are stored apart because each has its own refusal: 20 for the table, 21 for
// the row, 22 for the field.
struct AddressCase {
    const char* what;
    int32_t table;
    int32_t row;
    int32_t field;
    int32_t code;
    const char* description;
};

// Each row is wrong in one part only. The valid fields depend on the table: field 4 exists in
// table 18 but not in table 19, whose last is 3, and table 18 ends at 13.
const AddressCase kAddressCases[] = {
    {"table 17", 17, 1, 1, 20, "Неверный номер таблицы: таблица 17, в этой модели есть таблицы 18 и 19"},
    {"table 0", 0, 1, 1, 20, "Неверный номер таблицы: таблица 0, в этой модели есть таблицы 18 и 19"},
    {"table 20", 20, 1, 1, 20, "Неверный номер таблицы: таблица 20, в этой модели есть таблицы 18 и 19"},
    {"row 2", 18, 2, 1, 21, "Неверный номер ряда: ряд 2 таблицы 18, в таблице один ряд"},
    {"row 0", 19, 0, 1, 21, "Неверный номер ряда: ряд 0 таблицы 19, в таблице один ряд"},
    {"field 0", 18, 1, 0, 22, "Неверный номер поля: поле 0 таблицы 18"},
    {"field 14", 18, 1, 14, 22, "Неверный номер поля: поле 14 таблицы 18"},
    {"field 4 of table 19", 19, 1, 4, 22, "Неверный номер поля: поле 4 таблицы 19"},
};

TEST_F(Tables, ABadAddressIsRefusedForReadingAndWriting) {
    for (const AddressCase& c : kAddressCases) {
        SCOPED_TRACE(c.what);
        Select(c.table, c.field, c.row);
        EXPECT_ANSWER(Call("ReadTable"), c.code, c.description);
        // Selects the same address again and sets a text, which must not matter: the write is
        // refused with the code and text of the read.
        EXPECT_ANSWER(WriteText(c.table, c.field, u"x", c.row), c.code, c.description);
    }
}

struct ProtectedField {
    int32_t field;
    int32_t code;
    const char* description;
};

// The serial numbers belong to the hardware; the registration data change only through a
// registration or re-registration report, as on a real register, so a write would make table 18
// disagree with what the fiscal drive signed.
const ProtectedField kProtectedFields[] = {
    {1, 23, "Поле только для чтения: поле 1 таблицы 18 (заводской номер ККТ)"},
    {2, 24, "Поле задается только регистрацией ККТ: поле 2 таблицы 18 (ИНН пользователя)"},
    {3, 24, "Поле задается только регистрацией ККТ: поле 3 таблицы 18 (РНМ)"},
    {4, 23, "Поле только для чтения: поле 4 таблицы 18 (заводской номер ФН)"},
    {5, 24, "Поле задается только регистрацией ККТ: поле 5 таблицы 18 (система налогообложения)"},
    {6, 24, "Поле задается только регистрацией ККТ: поле 6 таблицы 18 (режим работы)"},
};

// The registration comes first so that the fields hold real values, tax type 3 and work mode 10 (8
// + 2), and none of the six equals the 1 that is written below.
TEST_F(Tables, NumbersAndRegistrationDataCannotBeWritten) {
    ASSERT_EQ(Register(Valid::INN, Valid::RNM, 3, 10).code, 0);
    for (const ProtectedField& f : kProtectedFields) {
        SCOPED_TRACE(f.field);
        Select(18, f.field);
        ASSERT_EQ(driver->ReadTable(), 0);
        // A variant lets one variable hold either kind of value: fields 1 to 4 are text, 5 and 6
        // are integers.
        const OleVariant before = f.field <= 4 ? OleVariant(driver->ValueOfFieldString())
                                               : OleVariant(driver->ValueOfFieldInteger());
        // Tried both as text and as an integer, because the protection must answer alike whichever
        // property the client fills.
        EXPECT_ANSWER(WriteText(18, f.field, u"1"), f.code, f.description);
        EXPECT_ANSWER(WriteInteger(18, f.field, 1), f.code, f.description);
        Select(18, f.field);
        // The read is needed because the value properties still hold the refused 1; comparing
        // without it would test the driver's leftovers and not the table.
        ASSERT_EQ(driver->ReadTable(), 0);
        EXPECT_EQ(f.field <= 4 ? OleVariant(driver->ValueOfFieldString())
                               : OleVariant(driver->ValueOfFieldInteger()),
                  before);
    }
    EXPECT_EQ(ReadInteger(18, 5), 3);
    EXPECT_EQ(ReadInteger(18, 6), 10);
}

} // namespace
