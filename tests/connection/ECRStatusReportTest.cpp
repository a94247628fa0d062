// The register status report ("Запрос состояния ККТ") against the scripted driver: the whole report for
// one register state, the order in which the driver is asked, where a failing call stops the report,
// and the value forms at their edges.

#include "ConnectionPageTest.h"

#include <functional>

namespace {

// The fourteen flag properties in the order of their lines.
const int32_t kFlagProperties[] = {
    DispId::QuantityPointPosition,
    DispId::PresenterOut,
    DispId::PresenterIn,
    DispId::IsDrawerOpen,
    DispId::LidPositionSensor,
    DispId::ReceiptRibbonLever,
    DispId::JournalRibbonLever,
    DispId::ReceiptRibbonOpticalSensor,
    DispId::JournalRibbonOpticalSensor,
    DispId::PointPosition,
    DispId::SlipDocumentIsPresent,
    DispId::SlipDocumentIsMoving,
    DispId::ReceiptRibbonIsPresent,
    DispId::JournalRibbonIsPresent,
};

// Paired by index with kFlagProperties; a change of order in one list has to be made in the other.
const QStringList kFlagNames = {
    "Увеличенная точность количества",
    "Бумага на выходе из накопителя",
    "Бумага на входе в накопитель",
    "Денежный ящик открыт",
    "Крышка корпуса поднята",
    "Рычаг термоголовки чека опущен",
    "Рычаг термоголовки журнала опущен",
    "Оптический датчик чека",
    "Оптический датчик журнала",
    "2 знака после запятой в цене",
    "Нижний датчик ПД",
    "Верхний датчик ПД",
    "Рулон чековой ленты",
    "Рулон контрольной ленты",
};

// Labels are padded to 26 characters before the colon, flag names to 40. The flags value appears
// twice from one number: 641 is 2 * 256 + 8 * 16 + 1, so 0281h. The 36 lines are also the measure
// for the failure and value tests below, which count or compare against them.
const QStringList kReferenceReport = {
    kSeparator,
    " Модель                    : ККТ-Тест Ф",
    kSeparator,
    " Режим: ",
    " 4, Закрытая смена",
    kSeparator,
    " Версия ПО                 : A.4",
    " Сборка ПО                 : 31744",
    " Дата ПО                   : 17.05.2023",
    " ФН                        : Поддерживается",
    kSeparator,
    " Заводской номер           : 0000123456",
    " Подрежим                  : 0, Бумага есть",
    " Статус режима             : 3",
    " Номер документа           : 17",
    " Последняя закрытая смена  : 41",
    " Дата                      : 05.03.2024",
    " Время                     : 14:07:09",
    " ИНН                       : 7707083893",
    kSeparator,
    " Флаги                     : 0281h, 641",
    kSeparator,
    " Увеличенная точность количества         : [да]",
    " Бумага на выходе из накопителя          : [нет]",
    " Бумага на входе в накопитель            : [нет]",
    " Денежный ящик открыт                    : [нет]",
    " Крышка корпуса поднята                  : [нет]",
    " Рычаг термоголовки чека опущен          : [да]",
    " Рычаг термоголовки журнала опущен       : [нет]",
    " Оптический датчик чека                  : [нет]",
    " Оптический датчик журнала               : [нет]",
    " 2 знака после запятой в цене            : [да]",
    " Нижний датчик ПД                        : [нет]",
    " Верхний датчик ПД                       : [нет]",
    " Рулон чековой ленты                     : [да]",
    " Рулон контрольной ленты                 : [да]",
};

// The constructor scripts one complete register state that yields kReferenceReport. Tests and
// derived fixtures then change just the values they are about, so a new value here needs its line
// in the report too.
class ECRStatusReportTest : public ConnectionPageTest {
protected:
    ECRStatusReportTest() {
        fake.SetValue(DispId::UDescription, u"ККТ-Тест Ф");
        fake.SetValue(DispId::ECRMode, 4);
        fake.SetValue(DispId::ECRModeDescription, u"Закрытая смена");
        fake.SetValue(DispId::ECRSoftVersion, u"A.4");
        fake.SetValue(DispId::ECRBuild, 31744);
        fake.SetValue(DispId::ECRSoftDate, OleVariant::Date(OleDate(2023, 5, 17)));
        // One stored answer serves both support queries of a report; a test that needs them to
        // differ queues two values instead.
        fake.SetValue(DispId::ModelParamValue, OleVariant::Boolean(true));
        // The driver hands out this value for whatever table, row and field was selected. That the
        // right cell is addressed is checked by the test of the call order, not by the report
        // text.
        fake.SetValue(DispId::ValueOfFieldString, u"0000123456");
        fake.SetValue(DispId::ECRAdvancedMode, 0);
        fake.SetValue(DispId::ECRAdvancedModeDescription, u"Бумага есть");
        fake.SetValue(DispId::ECRModeStatus, 3);
        fake.SetValue(DispId::OpenDocumentNumber, 17);
        fake.SetValue(DispId::SessionNumber, 41);
        // The date is a whole number of days and the time a fraction below one, which is why the
        // report shows a bare date and a bare time. A value with both parts is shown with both.
        fake.SetValue(DispId::Date, OleVariant::Date(OleDate(2024, 3, 5)));
        fake.SetValue(DispId::Time, OleVariant::Date(OleTime(14, 7, 9)));
        fake.SetValue(DispId::INN, u"7707083893");
        fake.SetValue(DispId::ECRFlags, 641);
        // In the order of kFlagProperties; true at indexes 0, 5, 9, 12 and 13, the five lines that
        // read [да] in the reference report.
        const bool flags[] = {true,  false, false, false, false, true, false,
                              false, false, true,  false, false, true, true};
        for (size_t i = 0; i < std::size(kFlagProperties); ++i)
            fake.SetValue(kFlagProperties[i], OleVariant::Boolean(flags[i]));
    }
};

TEST_F(ECRStatusReportTest, ShowsTheWholeReportForTheRegisterState) {
    Press("btnGetStatus");

    EXPECT_EQ(Lines(), kReferenceReport);
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

// The complete log is compared, so an extra, missing or moved request fails even when the report
// text would come out the same. In particular, a property read ahead of the call that fills it is
// caught here, since the scripted driver would return its value anyway.
TEST_F(ECRStatusReportTest, AsksTheDriverInTheOrderOfTheLines) {
    page.btnGetStatusClick();

    std::vector<std::string> expected = {
        "call GetDeviceMetrics",
        "get UDescription",
        "call GetECRStatus",
        "get ECRMode",
        "get ECRModeDescription",
        "get ECRSoftVersion",
        "get ECRBuild",
        "get ECRSoftDate",
        // the fiscal drive support is asked twice: once for its line, once for the serial number
        "put ModelParamNumber=71",
        "call ReadModelParamValue",
        "get ModelParamValue",
        "put ModelParamNumber=71",
        "call ReadModelParamValue",
        "get ModelParamValue",
        "put TableNumber=18",
        "put RowNumber=1",
        "put FieldNumber=1",
        "call ReadTable",
        "get ValueOfFieldString",
        "get ECRAdvancedMode",
        "get ECRAdvancedModeDescription",
        "get ECRModeStatus",
        "get OpenDocumentNumber",
        "get SessionNumber",
        "get Date",
        "get Time",
        "get INN",
        "get ECRFlags",
    };
    // The flag reads close the log, one for each line and in line order.
    for (const int32_t flag : kFlagProperties)
        expected.push_back(std::string("get ") + PropertyName(flag));
    EXPECT_EQ(fake.Log, expected);
}

TEST_F(ECRStatusReportTest, ReplacesThePreviousReportAndRedrawsOnce) {
    Memo()->AddLine("старый отчет");
    // Moves the caret away from the start, so that ReportFinished has something to prove when it
    // expects it at position 0.
    Memo()->moveCursor(QTextCursor::End);
    // The second press runs over a complete report, so lines appended instead of replaced would
    // give 72 rather than 36. One redraw for each press means that the lines are added inside an
    // update bracket, not painted one by one.
    for (int press = 0; press < 2; ++press) {
        const int redraws = Memo()->RedrawCount();
        Press("btnGetStatus");
        EXPECT_EQ(Lines(), kReferenceReport);
        EXPECT_EQ(Memo()->RedrawCount(), redraws + 1);
        EXPECT_TRUE(ReportFinished(Memo()));
    }
}

// In the reference state several flags share a value, so two swapped properties could go
// unnoticed. Here a single flag is set at a time, and a line wired to another property shows [да]
// in the wrong row.
TEST_F(ECRStatusReportTest, EachFlagLineShowsItsOwnProperty) {
    for (size_t set = 0; set < std::size(kFlagProperties); ++set) {
        for (size_t i = 0; i < std::size(kFlagProperties); ++i)
            fake.SetValue(kFlagProperties[i], OleVariant::Boolean(i == set));
        page.ShowECRStatus();
        // The flags are the last 14 lines, so they are found from the end whatever precedes them.
        const QStringList flagLines = Lines().mid(Lines().size() - 14);
        // The negative width pads on the right: "Денежный ящик открыт" has 20 characters and gets
        // 20 spaces before its colon.
        for (size_t i = 0; i < std::size(kFlagProperties); ++i)
            EXPECT_EQ(flagLines[i], QStringLiteral(" %1: %2")
                                        .arg(kFlagNames[i], -40)
                                        .arg(i == set ? QStringLiteral("[да]") : QStringLiteral("[нет]")))
                << "with only " << PropertyName(kFlagProperties[set]) << " set";
    }
}

TEST_F(ECRStatusReportTest, WithoutFiscalDriveSupportLeavesOutTheSerialNumber) {
    fake.SetValue(DispId::ModelParamValue, OleVariant::Boolean(false));
    Press("btnGetStatus");

    EXPECT_TRUE(ContainsRun(Lines(), {" ФН                        : НЕ Поддерживается", kSeparator,
                                      " Подрежим                  : 0, Бумага есть"}));
    // Just the serial number line goes, 36 to 35; the separator above it stays. Support is still
    // asked twice, but the table is not read at all.
    EXPECT_EQ(Lines().size(), kReferenceReport.size() - 1);
    EXPECT_EQ(fake.CallCount("ReadModelParamValue"), 2);
    EXPECT_EQ(fake.CallCount("ReadTable"), 0);
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

// Queued values are handed out one for each read, so the two queries of one report get different
// answers. The first decides the support line and the second the serial number.
TEST_F(ECRStatusReportTest, TheSerialNumberLineFollowsTheSecondAnswer) {
    fake.QueueValues(DispId::ModelParamValue, {OleVariant::Boolean(true), OleVariant::Boolean(false)});
    page.ShowECRStatus();
    EXPECT_TRUE(ContainsRun(Lines(), {" ФН                        : Поддерживается", kSeparator,
                                      " Подрежим                  : 0, Бумага есть"}));

    // The opposite pair: the report denies support yet shows the number. A page that asked once
    // and kept the answer would fail both halves of this test.
    fake.QueueValues(DispId::ModelParamValue, {OleVariant::Boolean(false), OleVariant::Boolean(true)});
    page.ShowECRStatus();
    EXPECT_TRUE(ContainsRun(Lines(), {" ФН                        : НЕ Поддерживается", kSeparator,
                                      " Заводской номер           : 0000123456"}));
}

class ECRStatusFailureTest : public ECRStatusReportTest, public testing::WithParamInterface<FailurePoint> {};

// The expected text is the reference report cut at linesLeft, so lines already written stay and
// nothing follows the failure.
TEST_P(ECRStatusFailureTest, StopsTheReportThereAndShowsTheError) {
    const FailurePoint& failure = GetParam();
    ExpectReportStopsAt(failure, "btnGetStatus", kReferenceReport);

    // The page stays usable: once the register answers again, the next report is whole.
    fake.SetResult(failure.method, 0);
    // Resetting the result code is enough: the description of the failure is still stored in the
    // driver, but a successful call must not show it.
    Press("btnGetStatus");
    EXPECT_EQ(Lines(), kReferenceReport);
    // The boxes were not cleared after the failure, so a count of one means that the second press
    // added none.
    EXPECT_EQ(boxes.Shown.size(), 1);
}

// linesLeft counts what is written before the failing call: the first separator for
// GetDeviceMetrics, that and the model line for GetECRStatus. The messages cover three endings:
// "Нет связи" gets a full stop, a description that already ends in one gets no second, and an
// empty one leaves "Ошибка 93, " without any. Test names come from the method, so a method can
// appear once in this list.
INSTANTIATE_TEST_SUITE_P(FailurePoints, ECRStatusFailureTest,
                         testing::Values(FailurePoint{"GetDeviceMetrics", -1, u"Нет связи",
                                                      "Ошибка -1, Нет связи.", 1},
                                         FailurePoint{"GetECRStatus", 80, u"Идет печать предыдущей команды.",
                                                      "Ошибка 80, Идет печать предыдущей команды.", 2},
                                         // up to the separator under the fiscal drive line
                                         FailurePoint{"ReadTable", 93, u"", "Ошибка 93, ", 11}),
                         [](const auto& info) { return std::string(info.param.method); });

// setup runs after the fixture has scripted the reference state, so a case lists just what differs
// from it.
struct ValueCase {
    const char* name;
    std::function<void(FakeDispatch&)> setup;
    QStringList run; // consecutive lines the report must hold
};

class ECRStatusValueTest : public ECRStatusReportTest, public testing::WithParamInterface<ValueCase> {};

// The unchanged line count shows that an unusual value, such as an empty text, neither drops its
// line nor adds one.
TEST_P(ECRStatusValueTest, ShowsTheValueInItsForm) {
    GetParam().setup(fake);
    page.ShowECRStatus();
    EXPECT_TRUE(ContainsRun(Lines(), GetParam().run));
    EXPECT_EQ(Lines().size(), kReferenceReport.size());
}

// Hexadecimal flags have at least four digits and grow when needed: 0 gives 0000h and 109517 gives
// 1ABCDh. A negative value is shown as its 32 bits in hexadecimal but signed in decimal, so -1
// gives FFFFFFFFh. Date values take their form from their parts: without a time of day the date
// stands alone, with no whole days the time does, so 0.0 is 00:00:00 even on the line for a date.
// A flag counts as set for a nonzero boolean, not just for COM's usual true of -1.
const ValueCase kValueCases[] = {
    {"FlagsZero",
     [](FakeDispatch& f) { f.SetValue(DispId::ECRFlags, 0); },
     {kSeparator, " Флаги                     : 0000h, 0", kSeparator}},
    {"FlagsAllBits",
     [](FakeDispatch& f) { f.SetValue(DispId::ECRFlags, -1); },
     {" Флаги                     : FFFFFFFFh, -1"}},
    {"FlagsAboveFourDigits",
     [](FakeDispatch& f) { f.SetValue(DispId::ECRFlags, 0x1ABCD); },
     {" Флаги                     : 1ABCDh, 109517"}},
    {"EmptyINN", [](FakeDispatch& f) { f.SetValue(DispId::INN, u""); }, {" ИНН                       : "}},
    {"NegativeNumbersAreSigned",
     [](FakeDispatch& f) {
         // Both values sit in differently built lines, one starting with the number and one after
         // a padded label, and both must keep the sign.
         f.SetValue(DispId::ECRMode, -1);
         f.SetValue(DispId::ECRBuild, -2);
     },
     {" Режим: ", " -1, Закрытая смена", kSeparator, " Версия ПО                 : A.4",
      " Сборка ПО                 : -2"}},
    {"SessionNumberAtItsMinimum",
     [](FakeDispatch& f) { f.SetValue(DispId::SessionNumber, -2147483647 - 1); },
     {" Последняя закрытая смена  : -2147483648"}},
    {"AdvancedModeWithEmptyDescription",
     [](FakeDispatch& f) {
         // The comma and space after the number stay even when no description follows.
         f.SetValue(DispId::ECRAdvancedMode, 5);
         f.SetValue(DispId::ECRAdvancedModeDescription, u"");
     },
     {" Подрежим                  : 5, "}},
    {"DateWithTimeOfDay",
     [](FakeDispatch& f) { f.SetValue(DispId::Date, OleVariant::Date(OleDate(2024, 3, 5, 10, 11, 12))); },
     {" Дата                      : 05.03.2024 10:11:12"}},
    {"TimeWithDatePart",
     [](FakeDispatch& f) { f.SetValue(DispId::Time, OleVariant::Date(OleDate(2024, 3, 5, 14, 7, 9))); },
     {" Время                     : 05.03.2024 14:07:09"}},
    {"MidnightIsATimeOnly",
     [](FakeDispatch& f) { f.SetValue(DispId::Time, OleVariant::Date(0.0)); },
     {" Время                     : 00:00:00"}},
    {"SoftDateZero",
     [](FakeDispatch& f) { f.SetValue(DispId::ECRSoftDate, OleVariant::Date(0.0)); },
     {" Дата ПО                   : 00:00:00"}},
    {"FlagFromANonZeroBoolean",
     [](FakeDispatch& f) { f.SetValue(DispId::PresenterOut, OleVariant::BooleanBits(1)); },
     {" Бумага на выходе из накопителя          : [да]"}},
    {"ModelLongerThanTheWidth",
     [](FakeDispatch& f) { f.SetValue(DispId::UDescription, u"Модель с очень длинным названием 01"); },
     {" Модель                    : Модель с очень длинным названием 01"}},
};

// Case names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Values, ECRStatusValueTest, testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
