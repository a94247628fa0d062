// Reading the fourteen fields from the register and writing the ten editable ones back: the exact
// order of the driver calls, the texts shown, the numbers sent, and what a failure leaves on the page
// and in the register.

#include "OFDPageTest.h"

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Selects the driver property that carries a field's value, ValueOfFieldString or
// ValueOfFieldInteger. The fake scripts a separate queue for each.
enum Kind { Text, Number };

// One table read leaves five log lines: table, row and field are put before ReadTable, the value
// is got after it. A get is logged without the value it answered, so a test that compares only the
// log may leave the queues unscripted.
Log ReadOf(int table, int field, Kind kind) {
    return {"put TableNumber=" + std::to_string(table), "put RowNumber=1",
            "put FieldNumber=" + std::to_string(field), "call ReadTable",
            kind == Text ? "get ValueOfFieldString" : "get ValueOfFieldInteger"};
}

// Here the value is put before WriteTable, so it stands at index 3, where the number test below
// replaces it. It is given as the log spells it: WriteOf(19, 2, Number, "900") holds "put
// ValueOfFieldInteger=900".
Log WriteOf(int table, int field, Kind kind, const std::string& value) {
    return {"put TableNumber=" + std::to_string(table), "put RowNumber=1",
            "put FieldNumber=" + std::to_string(field),
            (kind == Text ? "put ValueOfFieldString=" : "put ValueOfFieldInteger=") + value,
            "call WriteTable"};
}

// Flattens the groups, since the fake keeps one flat log. Comparing the result with the whole log
// checks the order across fields too, and an extra or missing driver call fails the test.
Log Joined(const std::vector<Log>& parts) {
    Log all;
    for (const Log& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The fourteen reads in the order the register is asked.
const std::vector<Log> kReads = {
    ReadOf(19, 1, Text),  ReadOf(19, 2, Number), ReadOf(19, 3, Number), ReadOf(18, 7, Text),
    ReadOf(18, 8, Text),  ReadOf(18, 9, Text),   ReadOf(18, 10, Text),  ReadOf(18, 11, Text),
    ReadOf(18, 12, Text), ReadOf(18, 13, Text),  ReadOf(18, 1, Text),   ReadOf(18, 2, Text),
    ReadOf(18, 3, Text),  ReadOf(18, 4, Text),
};

// Register 1234567, user "Магазин" at ул. Центральная 1, its OFD at 10.0.0.1:900; the server answers
// with blanks around it and the timeout is negative, both shown as they come.
void ScriptRegister(FakeDispatch& fake) {
    // Strings and integers have separate queues, each used up in the order of the gets. These
    // twelve strings answer reads 1 and 4 to 14 of kReads, the empty one going to the operator;
    // reads 2 and 3 take the integers.
    fake.QueueValues(DispId::ValueOfFieldString,
                     {u" 10.0.0.1 ", u"Магазин", u"", u"ул. Центральная 1", u"ОФД 1", u"ofd-site",
                      u"7707083893", u"tax-site", u"0000000001234567", u"7712345678", u"0000000001012345",
                      u"9999078900012345"});
    fake.QueueValues(DispId::ValueOfFieldInteger, {900, -5});
}

// One text for each row of kEditNames, whose order is also that of kReads. The outer blanks, the
// minus sign, the empty operator and the leading zeros reach the edits unchanged.
const QStringList kRegisterTexts = {
    " 10.0.0.1 ",
    "900",
    "-5",
    "Магазин",
    "",
    "ул. Центральная 1",
    "ОФД 1",
    "ofd-site",
    "7707083893",
    "tax-site",
    "0000000001234567",
    "7712345678",
    "0000000001012345",
    "9999078900012345",
};

using OFDReadTest = OFDPageTest;

// The edits start with old texts, so one that the read skipped is noticed: the operator has to
// change from "прежний текст 5" to an empty text, which an empty page would not reveal.
TEST_F(OFDReadTest, ReadsTheFourteenFieldsInOrderAndShowsThem) {
    SetTexts(OldTexts());
    ScriptRegister(fake);

    Press("btnRead");

    EXPECT_EQ(fake.Log, Joined(kReads));
    EXPECT_EQ(Texts(), kRegisterTexts);
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

// The first integer goes to the port, the second to the timeout. A narrower or unsigned type on
// the way to the text would lose digits or the sign here.
TEST_F(OFDReadTest, IntegersAtTheEndsOfTheirRangeAreShownInDecimal) {
    fake.QueueValues(DispId::ValueOfFieldInteger, {INT32_MIN, INT32_MAX});
    Press("btnRead");
    EXPECT_EQ(Edit("edtOFDPort")->text(), "-2147483648");
    EXPECT_EQ(Edit("edtOFDTimeout")->text(), "2147483647");
}

struct ReadFailure {
    int failingRead; // counted from 1
    int32_t code;
    std::u16string description;
    QString shown;
};

// The page has to stay as it was even when thirteen fields have been read and the last is refused,
// so the edits may be filled only after all the reads have succeeded.
TEST_F(OFDReadTest, ARefusedReadLeavesEveryEditAsItWas) {
    // The message joins the code and the description and closes with a full stop. With an empty
    // description, as for code -3, it ends after the comma and blank without one. Cases 2 and 3
    // hit the integer reads, read 11 the first identity field.
    const ReadFailure failures[] = {
        {1, 1, u"Нет связи с ККТ", "Ошибка 1, Нет связи с ККТ."},
        {2, 22, u"Неверный номер поля", "Ошибка 22, Неверный номер поля."},
        {3, -3, u"", "Ошибка -3, "},
        {11, 2, u"ККТ занята другой программой", "Ошибка 2, ККТ занята другой программой."},
        {14, 1, u"Нет связи с ККТ", "Ошибка 1, Нет связи с ККТ."},
    };
    // Page, fake and boxes live through the loop, so each round resets them. CallCount starts
    // again with the cleared log while Count goes on: the rounds refuse calls 1, 3, 6, 17 and 31
    // of ReadTable.
    for (const auto& failure : failures) {
        fake.Log.clear();
        fake.FailingCalls.clear();
        boxes.Shown.clear();
        SetTexts(OldTexts());
        ScriptRegister(fake);
        // the count of calls goes on from the previous case
        FailCall("ReadTable", fake.Count("ReadTable") + failure.failingRead, failure.code,
                 failure.description);

        Press("btnRead");

        EXPECT_EQ(Texts(), OldTexts()) << failure.failingRead;
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox(failure.shown)})) << failure.failingRead;
        // the reads stop at the refused one
        EXPECT_EQ(fake.CallCount("ReadTable"), failure.failingRead);
        EXPECT_EQ(fake.Calls().back(), "ReadTable");
    }
}

// The get of the value fails here, not the call. The first integer is got at the second read, when
// the server's text is already in, so an unchanged server edit shows that nothing reaches the page
// early.
TEST_F(OFDReadTest, AFailingAutomationCallLeavesEveryEditAsItWas) {
    SetTexts(OldTexts());
    fake.FailProperty(DispId::ValueOfFieldInteger);
    Press("btnRead");
    EXPECT_EQ(Texts(), OldTexts());
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Ошибка вызова свойства.")}));
}

using OFDWriteTest = OFDPageTest;

// Server 10.0.0.1:900, timeout 60, user "  Магазин  " with its blanks, an OFD INN of three digits that
// no check stops; the identity edits hold texts that must never reach the register.
const QStringList kPageTexts = {
    "10.0.0.1", "900", "60",       "  Магазин  ",      "Оператор 1", "ул. Центральная 1", "ОФД 1",
    "ofd-site", "123", "tax-site", "0000000001234567", "7712345678", "0000000001012345",  "9999078900012345",
};

// Index 0 is write 1, so the port is at index 1. The last four of kPageTexts have no entry here;
// since the whole log is compared, writing one of them would fail the test.
const std::vector<Log> kWrites = {
    WriteOf(19, 1, Text, "10.0.0.1"),   WriteOf(19, 2, Number, "900"),
    WriteOf(19, 3, Number, "60"),       WriteOf(18, 7, Text, "  Магазин  "),
    WriteOf(18, 8, Text, "Оператор 1"), WriteOf(18, 9, Text, "ул. Центральная 1"),
    WriteOf(18, 10, Text, "ОФД 1"),     WriteOf(18, 11, Text, "ofd-site"),
    WriteOf(18, 12, Text, "123"),       WriteOf(18, 13, Text, "tax-site"),
};

// Before the write the register holds server old.ofd:7000, timeout 30, user "Старый пользователь".
void ScriptEarlierValues(FakeDispatch& fake) {
    fake.QueueValues(DispId::ValueOfFieldString,
                     {u"old.ofd", u"Старый пользователь", u"Старый оператор", u"ул. Старая 2", u"ОФД 0",
                      u"old-site", u"7700000000", u"old-tax"});
    fake.QueueValues(DispId::ValueOfFieldInteger, {7000, 30});
}

// The same ten fields written back with those values.
const std::vector<Log> kRestores = {
    WriteOf(19, 1, Text, "old.ofd"),
    WriteOf(19, 2, Number, "7000"),
    WriteOf(19, 3, Number, "30"),
    WriteOf(18, 7, Text, "Старый пользователь"),
    WriteOf(18, 8, Text, "Старый оператор"),
    WriteOf(18, 9, Text, "ул. Старая 2"),
    WriteOf(18, 10, Text, "ОФД 0"),
    WriteOf(18, 11, Text, "old-site"),
    WriteOf(18, 12, Text, "7700000000"),
    WriteOf(18, 13, Text, "old-tax"),
};

// The write button reads these ten first and leaves the identity fields unread. The list copies
// from kReads and must stay below it, because objects in one source file are initialised in the
// order of their definitions.
const std::vector<Log> kEditableReads(kReads.begin(), kReads.begin() + 10);

// The new values written up to and including the n-th, counted from 1, and the description of its code.
std::vector<Log> ReadThenWriteUpTo(int lastWrite) {
    // The failed write is included, as its puts and its call are logged even when the register
    // refuses the value. For lastWrite 4 this makes ten reads, four writes and one get, 71 log
    // lines once joined.
    std::vector<Log> calls = kEditableReads;
    calls.insert(calls.end(), kWrites.begin(), kWrites.begin() + lastWrite);
    calls.push_back({"get ResultCodeDescription"});
    return calls;
}

// The old values are read before the first new one goes out, because undoing a write that stops
// half-way needs them. When all ten writes succeed, no description is asked for.
TEST_F(OFDWriteTest, ReadsTheTenEditableFieldsThenWritesThemInOrderThenSaysSo) {
    SetTexts(kPageTexts);
    ScriptEarlierValues(fake);

    Press("btnWrite");

    std::vector<Log> calls = kEditableReads;
    calls.insert(calls.end(), kWrites.begin(), kWrites.end());
    EXPECT_EQ(fake.Log, Joined(calls));
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({SuccessBox()}));
    // nothing is read back, and the page keeps its texts
    EXPECT_EQ(Texts(), kPageTexts);
}

// When converts is false, value is not looked at and its 0 means nothing.
struct NumberText {
    const char* edit;
    QString text;
    bool converts;
    int32_t value;
};

// Both numbers have to convert before the first driver call, or the register could end up partly
// written. Leading blanks are accepted and trailing ones are not; "$", "x" and "0x" introduce
// hexadecimal digits, so "$1F" is 1 * 16 + 15 = 31.
TEST_F(OFDWriteTest, PortAndTimeoutConvertAsThePlatformDoesAndABadOneWritesNothing) {
    // Values are 32-bit signed numbers: "$FFFFFFFF" sets every bit and gives -1, while 2147483648
    // is one above the largest and is refused. No port range is applied, so 70000 and -1 go out as
    // they are.
    const NumberText cases[] = {
        {"edtOFDPort", "  42", true, 42},       {"edtOFDPort", "42 ", false, 0},
        {"edtOFDPort", "$1F", true, 31},        {"edtOFDPort", "x1F", true, 31},
        {"edtOFDPort", "0x1F", true, 31},       {"edtOFDPort", "$FFFFFFFF", true, -1},
        {"edtOFDPort", "-1", true, -1},         {"edtOFDPort", "70000", true, 70000},
        {"edtOFDPort", "2147483648", false, 0}, {"edtOFDPort", "", false, 0},
        {"edtOFDPort", "abc", false, 0},        {"edtOFDTimeout", "0x3C", true, 60},
        {"edtOFDTimeout", "60 ", false, 0},     {"edtOFDTimeout", "", false, 0},
    };
    for (const auto& number : cases) {
        const std::string label = std::string(number.edit) + " '" + number.text.toStdString() + "'";
        fake.Log.clear();
        boxes.Shown.clear();
        SetTexts(kPageTexts);
        Edit(number.edit)->setText(number.text);

        Press("btnWrite");

        if (number.converts) {
            std::vector<Log> writes = kWrites;
            // Index 1 is the port's write, 2 the timeout's, and 3 the value line within it: "0x3C"
            // as timeout gives "put ValueOfFieldInteger=60". The std::string makes this a
            // comparison of texts, not of pointers.
            writes[number.edit == std::string("edtOFDPort") ? 1 : 2][3] =
                "put ValueOfFieldInteger=" + std::to_string(number.value);
            // Inserted any earlier, the reads would shift the indices used above.
            writes.insert(writes.begin(), kEditableReads.begin(), kEditableReads.end());
            EXPECT_EQ(fake.Log, Joined(writes)) << label;
            EXPECT_EQ(boxes.Shown, QList<ShownBox>({SuccessBox()})) << label;
        } else {
            // the register is not touched at all, the new server included
            EXPECT_TRUE(fake.Log.empty()) << label;
            EXPECT_EQ(boxes.Shown,
                      QList<ShownBox>({ErrorBox("'" + number.text + "' is not a valid integer value.")}))
                << label;
        }
    }
}

// The page is used as it first appears. An empty port is no number, so the conversion stops the
// write before the first driver call, reads included.
TEST_F(OFDWriteTest, WithEveryEditEmptyNothingIsWritten) {
    Press("btnWrite");
    EXPECT_TRUE(fake.Log.empty());
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("'' is not a valid integer value.")}));
}

struct FailedRead {
    int failingRead; // counted from 1
    int32_t code;
    std::u16string description;
    QString shown;
};

// Without the old values a write could not be undone, so a failure while reading them ends the
// action. The tenth read shows that no new value goes out before the last old one is in.
TEST_F(OFDWriteTest, WhenTheCurrentValuesCannotBeReadNothingIsWritten) {
    const QString notWritten = "\nНастройки не записаны: не удалось прочитать их текущие значения из ККТ.";
    const FailedRead failures[] = {
        {1, 1, u"Нет связи с ККТ", "Ошибка 1, Нет связи с ККТ" + notWritten},
        {2, -1, u"Нет связи с ККТ", "Ошибка -1, Нет связи с ККТ" + notWritten},
        {10, 22, u"Неверный номер поля", "Ошибка 22, Неверный номер поля" + notWritten},
    };
    for (const auto& failure : failures) {
        fake.Log.clear();
        fake.FailingCalls.clear();
        boxes.Shown.clear();
        SetTexts(kPageTexts);
        FailCall("ReadTable", fake.Count("ReadTable") + failure.failingRead, failure.code,
                 failure.description);

        Press("btnWrite");

        EXPECT_EQ(fake.CallCount("WriteTable"), 0) << failure.failingRead;
        EXPECT_EQ(fake.CallCount("ReadTable"), failure.failingRead);
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox(failure.shown)})) << failure.failingRead;
        EXPECT_EQ(Texts(), kPageTexts);
    }
}

TEST_F(OFDWriteTest, AReadThatFailsAsAnAutomationCallWritesNothing) {
    SetTexts(kPageTexts);
    fake.FailProperty(DispId::ValueOfFieldInteger);

    Press("btnWrite");

    EXPECT_EQ(fake.CallCount("WriteTable"), 0);
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>(
                  {ErrorBox("Ошибка вызова свойства\nНастройки не записаны: не удалось прочитать их текущие "
                            "значения из ККТ.")}));
}

struct RefusedWrite {
    int failingWrite; // counted from 1
    QString shown;
};

// Code 26 is treated as a refusal: the field still holds its old value, and those written before
// it are put back. The message names them in page order, though they go back in the opposite
// order. With field 1 refused there is nothing to put back and that line is left out.
TEST_F(OFDWriteTest, ARefusedFieldHasTheFieldsBeforeItWrittenBackNewestFirst) {
    const RefusedWrite refusals[] = {
        {1, "Ошибка 26, Значение вне допустимого диапазона\n"
            "ККТ не приняла значение поля «Сервер ОФД (URL)».\n"
            "Настройки в ККТ остались прежними."},
        {2, "Ошибка 26, Значение вне допустимого диапазона\n"
            "ККТ не приняла значение поля «Порт сервера ОФД».\n"
            "Прежние значения записаны обратно: «Сервер ОФД (URL)».\n"
            "Настройки в ККТ остались прежними."},
        {4, "Ошибка 26, Значение вне допустимого диапазона\n"
            "ККТ не приняла значение поля «Пользователь».\n"
            "Прежние значения записаны обратно: «Сервер ОФД (URL)», «Порт сервера ОФД», «Тамймаут чтения».\n"
            "Настройки в ККТ остались прежними."},
        {10, "Ошибка 26, Значение вне допустимого диапазона\n"
             "ККТ не приняла значение поля «URL налог. органа».\n"
             "Прежние значения записаны обратно: «Сервер ОФД (URL)», «Порт сервера ОФД», «Тамймаут чтения», "
             "«Пользователь», «Оператор», «Адрес», «Имя ОФД», «URL ОФД», «ИНН ОФД».\n"
             "Настройки в ККТ остались прежними."},
    };
    for (const auto& refusal : refusals) {
        fake.Log.clear();
        fake.FailingCalls.clear();
        boxes.Shown.clear();
        SetTexts(kPageTexts);
        ScriptEarlierValues(fake);
        FailCall("WriteTable", fake.Count("WriteTable") + refusal.failingWrite, 26,
                 u"Значение вне допустимого диапазона");

        Press("btnWrite");

        // the refused field and those after it are not tried again; those before it get the values
        // read before the write, the last one written first
        std::vector<Log> calls = ReadThenWriteUpTo(refusal.failingWrite);
        // The condition compares before it decrements. For refused write 4, row begins at 3 and
        // the body sees 2, 1 and 0: timeout, port, server. For write 1 it begins at 0 and the body
        // does not run.
        for (int row = refusal.failingWrite - 1; row-- > 0;)
            calls.push_back(kRestores[row]);
        EXPECT_EQ(fake.Log, Joined(calls)) << refusal.failingWrite;
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox(refusal.shown)})) << refusal.failingWrite;
        EXPECT_EQ(Texts(), kPageTexts);
    }
}

struct FailedExchange {
    int failingWrite; // counted from 1
    int32_t code;
    QString shown;
};

// After codes 1, -1 and -4 it is unknown whether the field took its new value, so the page neither
// goes on nor puts anything back. It sorts the ten fields into new, unknown and old, for write 3
// two, one and seven of them. A group without fields gets no line, so write 1 lists no new values
// and write 10 no old ones.
TEST_F(OFDWriteTest, AFailedExchangeStopsThereAndSaysWhatEachFieldHolds) {
    const FailedExchange failures[] = {
        {1, 1,
         "Ошибка 1, Нет связи с ККТ\n"
         "Обмен с ККТ не удался при записи поля «Сервер ОФД (URL)», запись остановлена.\n"
         "Неизвестно, новое или прежнее значение в ККТ: «Сервер ОФД (URL)».\n"
         "В ККТ прежние значения: «Порт сервера ОФД», «Тамймаут чтения», «Пользователь», «Оператор», "
         "«Адрес», «Имя ОФД», «URL ОФД», «ИНН ОФД», «URL налог. органа»."},
        {3, -1,
         "Ошибка -1, Нет связи с ККТ\n"
         "Обмен с ККТ не удался при записи поля «Тамймаут чтения», запись остановлена.\n"
         "В ККТ новые значения: «Сервер ОФД (URL)», «Порт сервера ОФД».\n"
         "Неизвестно, новое или прежнее значение в ККТ: «Тамймаут чтения».\n"
         "В ККТ прежние значения: «Пользователь», «Оператор», «Адрес», «Имя ОФД», «URL ОФД», «ИНН ОФД», "
         "«URL налог. органа»."},
        {10, -4,
         "Ошибка -4, Нет связи с ККТ\n"
         "Обмен с ККТ не удался при записи поля «URL налог. органа», запись остановлена.\n"
         "В ККТ новые значения: «Сервер ОФД (URL)», «Порт сервера ОФД», «Тамймаут чтения», "
         "«Пользователь», «Оператор», «Адрес», «Имя ОФД», «URL ОФД», «ИНН ОФД».\n"
         "Неизвестно, новое или прежнее значение в ККТ: «URL налог. органа»."},
    };
    for (const auto& failure : failures) {
        fake.Log.clear();
        fake.FailingCalls.clear();
        boxes.Shown.clear();
        SetTexts(kPageTexts);
        ScriptEarlierValues(fake);
        FailCall("WriteTable", fake.Count("WriteTable") + failure.failingWrite, failure.code,
                 u"Нет связи с ККТ");

        Press("btnWrite");

        // not one more write: neither the later fields nor the earlier values
        EXPECT_EQ(fake.Log, Joined(ReadThenWriteUpTo(failure.failingWrite))) << failure.failingWrite;
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox(failure.shown)})) << failure.failingWrite;
    }
}

// When the call itself fails, no result code can mark it as a refusal, so it is handled as the
// uncertain case: one attempt, nothing written back, and the server listed as unknown.
TEST_F(OFDWriteTest, AWriteThatFailsAsAnAutomationCallIsAFailedExchange) {
    SetTexts(kPageTexts);
    fake.FailMethod("WriteTable");

    Press("btnWrite");

    EXPECT_EQ(fake.CallCount("WriteTable"), 1);
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox(
                               "Ошибка вызова метода\n"
                               "Обмен с ККТ не удался при записи поля «Сервер ОФД (URL)», запись "
                               "остановлена.\n"
                               "Неизвестно, новое или прежнее значение в ККТ: «Сервер ОФД (URL)».\n"
                               "В ККТ прежние значения: «Порт сервера ОФД», «Тамймаут чтения», "
                               "«Пользователь», «Оператор», «Адрес», «Имя ОФД», «URL ОФД», «ИНН ОФД», "
                               "«URL налог. органа».")}));
}

// The count in restores includes the failed try: with 3 the server is still tried after the port,
// with 2 it is not.
struct FailedRestore {
    int32_t code; // of the second earlier value written back, that of the port
    int restores; // how many earlier values are tried
    QString shown;
};

// Writing back tells the same two failures apart. A refusal, code 26, costs only that field: the
// port stays new and the server still goes back. A failed exchange, code 1, ends the writing back:
// the port becomes unknown and the server, not reached, keeps its new value.
TEST_F(OFDWriteTest, AnEarlierValueThatCannotBeWrittenBackIsNamed) {
    // the user (4th write) is refused; the timeout goes back, then the port fails; the fake describes
    // every code with the one description
    const FailedRestore failures[] = {
        {26, 3,
         "Ошибка 26, Значение вне допустимого диапазона\n"
         "ККТ не приняла значение поля «Пользователь».\n"
         "Прежние значения записаны обратно: «Сервер ОФД (URL)», «Тамймаут чтения».\n"
         "Прежнее значение поля «Порт сервера ОФД» не записано обратно: Ошибка 26, Значение вне допустимого "
         "диапазона\n"
         "В ККТ новые значения: «Порт сервера ОФД».\n"
         "В ККТ прежние значения: «Сервер ОФД (URL)», «Тамймаут чтения», «Пользователь», «Оператор», "
         "«Адрес», "
         "«Имя ОФД», «URL ОФД», «ИНН ОФД», «URL налог. органа»."},
        {1, 2,
         "Ошибка 26, Значение вне допустимого диапазона\n"
         "ККТ не приняла значение поля «Пользователь».\n"
         "Прежние значения записаны обратно: «Тамймаут чтения».\n"
         "Обмен с ККТ не удался при записи прежнего значения поля «Порт сервера ОФД», возврат остановлен: "
         "Ошибка 1, Значение вне допустимого диапазона\n"
         "В ККТ новые значения: «Сервер ОФД (URL)».\n"
         "Неизвестно, новое или прежнее значение в ККТ: «Порт сервера ОФД».\n"
         "В ККТ прежние значения: «Тамймаут чтения», «Пользователь», «Оператор», «Адрес», «Имя ОФД», "
         "«URL ОФД», «ИНН ОФД», «URL налог. органа»."},
    };
    for (const auto& failure : failures) {
        fake.Log.clear();
        fake.FailingCalls.clear();
        boxes.Shown.clear();
        SetTexts(kPageTexts);
        ScriptEarlierValues(fake);
        const int before = fake.Count("WriteTable");
        // Counted from before, calls 1 to 4 of WriteTable are the new values, 5 is the timeout
        // going back, 6 the port and 7 the server.
        FailCall("WriteTable", before + 4, 26, u"Значение вне допустимого диапазона");
        fake.FailingCalls[{"WriteTable", before + 6}] = failure.code;

        Press("btnWrite");

        std::vector<Log> calls = ReadThenWriteUpTo(4);
        calls.push_back(kRestores[2]);
        calls.push_back(kRestores[1]);
        // The port's failure has its description fetched before the server is tried.
        calls.push_back({"get ResultCodeDescription"});
        if (failure.restores == 3)
            calls.push_back(kRestores[0]);
        EXPECT_EQ(fake.Log, Joined(calls)) << failure.code;
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox(failure.shown)})) << failure.code;
    }
}

// The driver is checked before the numbers: "прежний текст 2" in the port edit would not convert,
// yet the write button reports the missing driver.
TEST_F(OFDWriteTest, WithoutADriverBothButtonsSaySoAndTheEditsStay) {
    // The factory gave the fake away in a unique_ptr, so after this call the test looks only at
    // the boxes and the page.
    FreeDriver();
    SetTexts(OldTexts());
    for (const char* button : {"btnRead", "btnWrite"}) {
        boxes.Shown.clear();
        Press(button);
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Драйвер ККТ не загружен.")})) << button;
    }
    EXPECT_EQ(Texts(), OldTexts());
}

} // namespace
