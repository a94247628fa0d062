// The fiscal drive status report ("Запрос состояния ФН") against the scripted driver: the whole report
// for one drive state, the order in which the driver is asked, where a failing call stops the report,
// and the codes, numbers and dates at their edges.

#include "ConnectionPageTest.h"

#include <functional>

namespace {

// The drive answers Date twice: its clock after FNGetStatus, its validity after FNGetExpirationTime.
const TDateTime kDriveDate = OleDate(2024, 3, 5);
// Differs from kDriveDate in day, month and year, so a report that mixed up the two Date answers
// could not match the reference.
const TDateTime kExpiryDate = OleDate(2025, 6, 30);

// The 23 lines that follow from the values the fixture sets. A name is padded to 26 characters,
// and a longer one pushes its value to the right instead of being cut. Life state 3 is binary 11,
// so the first two of the four bit lines say yes. The failure tests count lines from the top of
// this list, so adding or removing a line here also changes their line counts.
const QStringList kReferenceReport = {
    kSeparator,
    " Состояние фазы жизни ФН   : 03h, 3",
    kSeparator,
    "   Проведена настройка ФН  : [да]",
    "   Открыт фискальный режим : [да]",
    "   Закрыт фискальный режим : [нет]",
    "   Закончена передача фискальных данных в ОФД: [нет]",
    kSeparator,
    " Текущий документ          : 00h, Нет открытого документа",
    " Данные документа          : 01h, Получены данные документа",
    " Состояние смены           : 01h, Смена открыта",
    " Флаги предупреждения      : 0Ah, 10",
    " Дата и время ФН           : 05.03.2024 14:07:09",
    " Номер ФН                  : 9999078900012345",
    " Номер последнего ФД       : 123",
    kSeparator,
    " Версия ПО ФН              : fn-2 v.2.0",
    " Тип ПО ФН                 : 01h, Серийная версия",
    kSeparator,
    " Срок действия ФН          : 30.06.2025",
    " Кол-во оставшихся отчетов о перерегистрации: 11",
    " Выполнено отчетов о перерегистрации: 1",
    " Номер ФН                  : 9999078900012345",
};

// Holds a drive state that gives kReferenceReport. The derived fixtures start from the same state
// and change one part of it, so a difference in the report comes from that part.
class FNStatusReportTest : public ConnectionPageTest {
protected:
    // Scripts each property that has one answer for the whole report. Date is left out because its
    // two reads need different answers; a test queues those through QueueDates before it runs the
    // report. A value changed here must be changed in kReferenceReport too.
    FNStatusReportTest() {
        fake.SetValue(DispId::FNLifeState, 3);
        fake.SetValue(DispId::FNCurrentDocument, 0);
        fake.SetValue(DispId::FNDocumentData, 1);
        fake.SetValue(DispId::FNSessionState, 1);
        fake.SetValue(DispId::FNWarningFlags, 10);
        fake.SetValue(DispId::Time, OleVariant::Date(OleTime(14, 7, 9)));
        fake.SetValue(DispId::SerialNumber, u"9999078900012345");
        fake.SetValue(DispId::DocumentNumber, 123);
        fake.SetValue(DispId::FNSoftVersion, u"fn-2 v.2.0");
        fake.SetValue(DispId::FNSoftType, 1);
        fake.SetValue(DispId::FreeRegistration, 11);
        fake.SetValue(DispId::RegistrationNumber, 1);
    }

    // Queued answers are handed out in the order of the reads, so the drive's clock must stand
    // first and the expiry second. One call covers one complete report.
    void QueueDates(TDateTime driveDate = kDriveDate, TDateTime expiryDate = kExpiryDate) {
        fake.QueueValues(DispId::Date, {OleVariant::Date(driveDate), OleVariant::Date(expiryDate)});
    }
};

TEST_F(FNStatusReportTest, ShowsTheWholeReportForTheDriveState) {
    QueueDates();
    Press("btnGetFNStatus");

    EXPECT_EQ(Lines(), kReferenceReport);
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

// The order matters because Date and SerialNumber are each read twice under the same name, after
// different driver calls. The fake hands out queued dates by the order of reads, not by the last
// call made, so a Date read moved ahead of FNGetExpirationTime would still give the reference
// text. Only this log would show it.
TEST_F(FNStatusReportTest, AsksTheDriverInTheOrderOfTheLines) {
    QueueDates();
    page.btnGetFNStatusClick();

    const std::vector<std::string> expected = {
        "call FNGetStatus",
        "get FNLifeState",
        "get FNCurrentDocument",
        "get FNDocumentData",
        "get FNSessionState",
        "get FNWarningFlags",
        "get Date",
        "get Time",
        "get SerialNumber",
        "get DocumentNumber",
        "call FNGetVersion",
        "get FNSoftVersion",
        "get FNSoftType",
        "call FNGetExpirationTime",
        "get Date",
        "get FreeRegistration",
        "get RegistrationNumber",
        "get SerialNumber",
    };
    EXPECT_EQ(fake.Log, expected);
}

TEST_F(FNStatusReportTest, ReplacesAnyEarlierReportAndRedrawsOnce) {
    // Gives the first press foreign text to replace, with the cursor away from the top. The second
    // press then has to replace a full report of the same length.
    Memo()->AddLine("отчет о состоянии ККТ");
    Memo()->moveCursor(QTextCursor::End);
    for (int press = 0; press < 2; ++press) {
        QueueDates();
        // Taken anew before each press, so the check below is for one redraw per press and does
        // not depend on redraws caused by the setup or the previous round.
        const int redraws = Memo()->RedrawCount();
        Press("btnGetFNStatus");
        EXPECT_EQ(Lines(), kReferenceReport);
        EXPECT_EQ(Memo()->RedrawCount(), redraws + 1);
        EXPECT_TRUE(ReportFinished(Memo()));
    }
}

class FNStatusFailureTest : public FNStatusReportTest, public testing::WithParamInterface<FailurePoint> {};

// Runs the report twice: first with one driver call failing, then with that failure removed, to
// show that a stopped report leaves nothing behind that hinders the next one.
TEST_P(FNStatusFailureTest, StopsTheReportThereAndShowsTheError) {
    const FailurePoint& failure = GetParam();
    QueueDates();
    ExpectReportStopsAt(failure, "btnGetFNStatus", kReferenceReport);

    // Result 0 means success, so the next press goes through all three calls. The log is cleared
    // so that Calls() below lists that press alone.
    fake.SetResult(failure.method, 0);
    fake.Log.clear();
    Press("btnGetFNStatus");
    // No new dates are queued for this press, so its date lines may differ from the reference.
    // That is why the number of lines is compared and not their text.
    EXPECT_EQ(fake.Calls(), std::vector<std::string>({"FNGetStatus", "FNGetVersion", "FNGetExpirationTime"}));
    EXPECT_EQ(Lines().size(), kReferenceReport.size());
    // Still the single message of the failed press; the successful one adds none.
    EXPECT_EQ(boxes.Shown.size(), 1);
}

// The last number is how many reference lines stay in the memo. FNGetVersion fails after 16 lines,
// the last being the separator below the document number, and FNGetExpirationTime after 19, the
// last being the separator below the firmware type. The shown text gains a full stop after a
// description, but with an empty description it ends in the comma and space.
INSTANTIATE_TEST_SUITE_P(
    FailurePoints, FNStatusFailureTest,
    testing::Values(
        // before the first line: the memo stays empty
        FailurePoint{"FNGetStatus", 2, u"Неверное состояние ФН", "Ошибка 2, Неверное состояние ФН.", 0},
        FailurePoint{"FNGetVersion", -3, u"Нет ответа от ФН", "Ошибка -3, Нет ответа от ФН.", 16},
        FailurePoint{"FNGetExpirationTime", 16, u"", "Ошибка 16, ", 19}),
    [](const auto& info) { return std::string(info.param.method); });

// One change to the reference state and the lines it must produce. "setup" may change scripted
// properties but not the dates, which have their own fields because the test queues them itself. A
// row that leaves the dates out gets the reference ones.
struct ValueCase {
    const char* name;
    std::function<void(FakeDispatch&)> setup;
    QStringList run; // consecutive lines the report must hold
    TDateTime driveDate = kDriveDate;
    TDateTime expiryDate = kExpiryDate;
};

class FNStatusValueTest : public FNStatusReportTest, public testing::WithParamInterface<ValueCase> {};

// The setup runs after the fixture's constructor, so it overrides the reference values. The rows
// on dates rest on day counts: 0.0 is 30.12.1899 and 0.5 is noon, so date 0.0 with time 0.5 shows
// "30.12.1899 12:00:00". A clock date that already holds 10:00:00 plus a time of 04:07:09 shows
// 14:07:09, and a sum that falls on midnight shows the date alone.
TEST_P(FNStatusValueTest, ShowsTheValueInItsForm) {
    GetParam().setup(fake);
    QueueDates(GetParam().driveDate, GetParam().expiryDate);
    page.btnGetFNStatusClick();
    EXPECT_TRUE(ContainsRun(Lines(), GetParam().run));
    // Codes and bits never add or remove lines.
    EXPECT_EQ(Lines().size(), kReferenceReport.size());
}

// Shortens the rows below that change an integer property; dates and texts go through SetValue
// directly.
void Set(FakeDispatch& fake, int32_t dispId, int32_t value) {
    fake.SetValue(dispId, value);
}

// Codes are shown in hexadecimal with at least two digits and are not cut when longer: 4 gives
// "04h", 256 gives "100h" and -1 gives "FFFFFFFFh". Life state 0x1F has bit 4 set as well, which
// has no line of its own and shows only in the number. The document number is shown as unsigned,
// so the stored -1 becomes 4294967295.
const ValueCase kValueCases[] = {
    {"LifeStateBitsAboveThree",
     [](FakeDispatch& f) { Set(f, DispId::FNLifeState, 0x1F); },
     {" Состояние фазы жизни ФН   : 1Fh, 31", kSeparator, "   Проведена настройка ФН  : [да]",
      "   Открыт фискальный режим : [да]", "   Закрыт фискальный режим : [да]",
      "   Закончена передача фискальных данных в ОФД: [да]", kSeparator}},
    {"LifeStateClosed",
     [](FakeDispatch& f) { Set(f, DispId::FNLifeState, 4); },
     {" Состояние фазы жизни ФН   : 04h, 4", kSeparator, "   Проведена настройка ФН  : [нет]",
      "   Открыт фискальный режим : [нет]", "   Закрыт фискальный режим : [да]",
      "   Закончена передача фискальных данных в ОФД: [нет]"}},
    {"LifeStateDataSent",
     [](FakeDispatch& f) { Set(f, DispId::FNLifeState, 8); },
     {"   Закрыт фискальный режим : [нет]", "   Закончена передача фискальных данных в ОФД: [да]"}},
    {"LifeStateMinusOne",
     [](FakeDispatch& f) { Set(f, DispId::FNLifeState, -1); },
     {" Состояние фазы жизни ФН   : FFFFFFFFh, -1"}},
    {"DocumentTypeNotInTheTable",
     [](FakeDispatch& f) { Set(f, DispId::FNCurrentDocument, 3); },
     {" Текущий документ          : 03h, Неизвестное значение"}},
    {"DocumentTypeSeventeen",
     [](FakeDispatch& f) { Set(f, DispId::FNCurrentDocument, 17); },
     {" Текущий документ          : 11h, Неизвестное значение"}},
    {"DocumentTypeSixteen",
     [](FakeDispatch& f) { Set(f, DispId::FNCurrentDocument, 16); },
     {" Текущий документ          : 10h, Отчет о закрытии фискального режима"}},
    {"DocumentTypeMinusOne",
     [](FakeDispatch& f) { Set(f, DispId::FNCurrentDocument, -1); },
     {" Текущий документ          : FFFFFFFFh, Неизвестное значение"}},
    {"DocumentDataNotInTheTable",
     [](FakeDispatch& f) { Set(f, DispId::FNDocumentData, 2); },
     {" Данные документа          : 02h, Неизвестное значение"}},
    {"SessionStateClosed",
     [](FakeDispatch& f) { Set(f, DispId::FNSessionState, 0); },
     {" Состояние смены           : 00h, Смена закрыта"}},
    {"SessionStateNotInTheTable",
     [](FakeDispatch& f) { Set(f, DispId::FNSessionState, 2); },
     {" Состояние смены           : 02h, Неизвестное значение"}},
    {"WarningFlagsZero",
     [](FakeDispatch& f) { Set(f, DispId::FNWarningFlags, 0); },
     {" Флаги предупреждения      : 00h, 0"}},
    {"WarningFlagsMinusOne",
     [](FakeDispatch& f) { Set(f, DispId::FNWarningFlags, -1); },
     {" Флаги предупреждения      : FFFFFFFFh, -1"}},
    {"DebugFirmware",
     [](FakeDispatch& f) { Set(f, DispId::FNSoftType, 0); },
     {" Тип ПО ФН                 : 00h, Отладочная версия"}},
    {"FirmwareTypeNotInTheTable",
     [](FakeDispatch& f) { Set(f, DispId::FNSoftType, 256); },
     {" Тип ПО ФН                 : 100h, Неизвестное значение"}},
    {"DocumentNumberWithTheTopBit",
     [](FakeDispatch& f) { Set(f, DispId::DocumentNumber, -2147483647 - 1); },
     {" Номер последнего ФД       : 2147483648"}},
    {"DocumentNumberAllBits",
     [](FakeDispatch& f) { Set(f, DispId::DocumentNumber, -1); },
     {" Номер последнего ФД       : 4294967295"}},
    {"NegativeCountersAreSigned",
     [](FakeDispatch& f) {
         // The same -1 that the document number shows as 4294967295 must stay -1 in these two
         // counters.
         Set(f, DispId::FreeRegistration, -1);
         Set(f, DispId::RegistrationNumber, -12);
     },
     {" Кол-во оставшихся отчетов о перерегистрации: -1", " Выполнено отчетов о перерегистрации: -12"}},
    {"DriveTimeAtMidnightShowsTheDateOnly",
     [](FakeDispatch& f) { f.SetValue(DispId::Time, OleVariant::Date(0.0)); },
     {" Дата и время ФН           : 05.03.2024"}},
    {"DateAndTimeAddUp",
     [](FakeDispatch& f) { f.SetValue(DispId::Time, OleVariant::Date(OleTime(4, 7, 9))); },
     {" Дата и время ФН           : 05.03.2024 14:07:09"},
     OleDate(2024, 3, 5, 10, 0, 0)},
    {"ZeroDateStillShowsTheDate",
     [](FakeDispatch& f) { f.SetValue(DispId::Time, OleVariant::Date(0.0)); },
     {" Дата и время ФН           : 30.12.1899"},
     0.0},
    {"ZeroDateWithATime",
     [](FakeDispatch& f) { f.SetValue(DispId::Time, OleVariant::Date(0.5)); },
     {" Дата и время ФН           : 30.12.1899 12:00:00"},
     0.0},
    {"ExpiryWithATimeOfDay",
     [](FakeDispatch&) {},
     {" Срок действия ФН          : 30.06.2025 12:00:00"},
     kDriveDate,
     OleDate(2025, 6, 30, 12, 0, 0)},
    {"SerialNumberReadAgainAfterTheExpiry",
     [](FakeDispatch& f) {
         // The first number answers the read after FNGetStatus and the second the read after
         // FNGetExpirationTime. A report that kept the first answer for its last line would never
         // show the number ending in 54321.
         f.QueueValues(DispId::SerialNumber, {u"9999078900012345", u"9999078900054321"});
     },
     {" Номер ФН                  : 9999078900054321"}},
};

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, FNStatusValueTest, testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
