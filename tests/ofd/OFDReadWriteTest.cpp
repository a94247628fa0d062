// Reading the fourteen fields from the register and writing the ten editable ones back: the exact
// order of the driver calls, the texts shown, the numbers sent, and what a failure leaves on the page
// and in the register.

#include "OFDPageTest.h"

#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Picks the driver property that carries a field's value. The log entries name the property, so a
// field sent through the wrong one fails the comparison.
enum Kind { Text, Number };

// The five log entries one field read leaves. Table, row and field are put before ReadTable
// because the call takes its target from those properties, and the value is fetched after it.
Log ReadOf(int table, int field, Kind kind) {
    return {"put TableNumber=" + std::to_string(table), "put RowNumber=1",
            "put FieldNumber=" + std::to_string(field), "call ReadTable",
            kind == Text ? "get ValueOfFieldString" : "get ValueOfFieldInteger"};
}

// The value is put before WriteTable, so it sits at index 3 of the five entries. The number
// conversion test replaces that entry by index, so a changed order here must be followed there.
Log WriteOf(int table, int field, Kind kind, const std::string& value) {
    return {"put TableNumber=" + std::to_string(table), "put RowNumber=1",
            "put FieldNumber=" + std::to_string(field),
            (kind == Text ? "put ValueOfFieldString=" : "put ValueOfFieldInteger=") + value,
            "call WriteTable"};
}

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
    // One queue per property, used up in the order of the reads. The twelve strings answer the
    // twelve Text entries of kReads, so the second string belongs to field 18.7; 19.2 and 19.3
    // take theirs from the integer queue.
    fake.QueueValues(DispId::ValueOfFieldString,
                     {u" 10.0.0.1 ", u"Магазин", u"", u"ул. Центральная 1", u"ОФД 1", u"ofd-site",
                      u"7707083893", u"tax-site", u"0000000001234567", u"7712345678", u"0000000001012345",
                      u"9999078900012345"});
    fake.QueueValues(DispId::ValueOfFieldInteger, {900, -5});
}

// The two queues of ScriptRegister merged in the order of kReads: one string, the two integers,
// then eleven strings.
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

TEST_F(OFDReadTest, ReadsTheFourteenFieldsInOrderAndShowsThem) {
    SetTexts(OldTexts());
    ScriptRegister(fake);

    Press("btnRead");

    EXPECT_EQ(fake.Log, Joined(kReads));
    EXPECT_EQ(Texts(), kRegisterTexts);
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

TEST_F(OFDReadTest, IntegersAtTheEndsOfTheirRangeAreShownInDecimal) {
    fake.QueueValues(DispId::ValueOfFieldInteger, {INT32_MIN, INT32_MAX});
    Press("btnRead");
    EXPECT_EQ(Edit("edtOFDPort")->text(), "-2147483648");
    EXPECT_EQ(Edit("edtOFDTimeout")->text(), "2147483647");
}

// One refused ReadTable: which read fails, what the driver reports and the text the box must then
// hold. An empty description still leaves the comma and the blank, with no full stop after them.
struct ReadFailure {
    int failingRead; // counted from 1
    int32_t code;
    std::u16string description;
    QString shown;
};

// At position 14 thirteen values are already in hand, and still no edit may change, so the page
// has to collect all fourteen values before it fills the first edit.
TEST_F(OFDReadTest, ARefusedReadLeavesEveryEditAsItWas) {
    const ReadFailure failures[] = {
        {1, 1, u"Нет связи с ККТ", "Ошибка 1, Нет связи с ККТ."},
        {2, 22, u"Неверный номер поля", "Ошибка 22, Неверный номер поля."},
        {3, -3, u"", "Ошибка -3, "},
        {11, 2, u"ККТ занята другой программой", "Ошибка 2, ККТ занята другой программой."},
        {14, 1, u"Нет связи с ККТ", "Ошибка 1, Нет связи с ККТ."},
    };
    for (const auto& failure : failures) {
        // CallCount below is compared with this case's own number, so the log must start empty,
        // and the failure planned for the previous case must be gone before the next one is set.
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

TEST_F(OFDReadTest, AFailingAutomationCallLeavesEveryEditAsItWas) {
    SetTexts(OldTexts());
    // The first integer read is the port's, the second field, so the server's text has already
    // been fetched when the property fails. This error comes from the automation call itself, and
    // its message carries no result code.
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

// Same order as the first ten entries of kReads, with the first ten of kPageTexts as values. Index
// 1 is the port and index 2 the timeout; the conversion test relies on both positions.
const std::vector<Log> kWrites = {
    WriteOf(19, 1, Text, "10.0.0.1"),   WriteOf(19, 2, Number, "900"),
    WriteOf(19, 3, Number, "60"),       WriteOf(18, 7, Text, "  Магазин  "),
    WriteOf(18, 8, Text, "Оператор 1"), WriteOf(18, 9, Text, "ул. Центральная 1"),
    WriteOf(18, 10, Text, "ОФД 1"),     WriteOf(18, 11, Text, "ofd-site"),
    WriteOf(18, 12, Text, "123"),       WriteOf(18, 13, Text, "tax-site"),
};

TEST_F(OFDWriteTest, WritesTheTenEditableFieldsInOrderThenSaysSo) {
    SetTexts(kPageTexts);

    Press("btnWrite");

    EXPECT_EQ(fake.Log, Joined(kWrites));
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({SuccessBox()}));
    // nothing is read back, and the page keeps its texts
    EXPECT_EQ(Texts(), kPageTexts);
}

struct NumberText {
    const char* edit;
    QString text;
    bool converts;
    int32_t value;
};

// Leading blanks are accepted and trailing ones refused. The prefixes $, x and 0x mean
// hexadecimal, where all 32 bits may be used: $FFFFFFFF becomes -1. Decimal 2147483648 is one past
// the largest value and is refused, while 70000 goes through because no port range is applied.
TEST_F(OFDWriteTest, PortAndTimeoutConvertAsThePlatformDoesAndABadOneWritesNothing) {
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
            // Comparing with a std::string compares the characters, where two const char pointers
            // would compare addresses. Row 1 or 2 picks the port's or the timeout's write, and
            // entry 3 within it is the value.
            writes[number.edit == std::string("edtOFDPort") ? 1 : 2][3] =
                "put ValueOfFieldInteger=" + std::to_string(number.value);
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

TEST_F(OFDWriteTest, WithEveryEditEmptyNothingIsWritten) {
    // Port and timeout are both empty here, yet one box is expected: the conversion stops at the
    // first text it refuses.
    Press("btnWrite");
    EXPECT_TRUE(fake.Log.empty());
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("'' is not a valid integer value.")}));
}

TEST_F(OFDWriteTest, ARefusedWriteStopsAtItsFieldAndIsNotReportedAsSuccess) {
    // The first write, the first number, the first field of table 18 and the last write. At the
    // last one, nine successes before it must not lead to the success box.
    for (const int failingWrite : {1, 2, 4, 10}) {
        fake.Log.clear();
        fake.FailingCalls.clear();
        boxes.Shown.clear();
        SetTexts(kPageTexts);
        FailCall("WriteTable", fake.Count("WriteTable") + failingWrite, 26,
                 u"Значение вне допустимого диапазона");

        Press("btnWrite");

        // the fields before the refused one stay written; nothing after it is tried
        std::vector<Log> tried(kWrites.begin(), kWrites.begin() + failingWrite);
        // The refused WriteTable is itself in the log, and the fetch of its description comes
        // last. With failingWrite 2 that makes 2 * 5 + 1 = 11 entries.
        tried.push_back({"get ResultCodeDescription"});
        EXPECT_EQ(fake.Log, Joined(tried)) << failingWrite;
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Ошибка 26, Значение вне допустимого диапазона.")}))
            << failingWrite;
        EXPECT_EQ(Texts(), kPageTexts);
    }
}

TEST_F(OFDWriteTest, WithoutADriverBothButtonsSaySoAndTheEditsStay) {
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
