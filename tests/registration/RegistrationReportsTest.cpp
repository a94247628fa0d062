// The three reports of the page line by line against the scripted driver: titles, name width 28, the
// unsigned document numbers and fiscal signs, signed codes, regional date and time, and lines added one
// by one without an update bracket.

#include "RegistrationTest.h"

#include "platform/widgets/RegionalFormats.h"
#include "widgets/MemoContextMenu.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// 3000000000 as the driver hands it over: the same 32 bits read as a signed integer.
constexpr int32_t kFiscalSign3000000000 = static_cast<int32_t>(3000000000u);

// Every test starts from the same scripted driver answers and overrides just those it is about,
// before pressing a button.
class RegistrationReportsTest : public RegistrationPageTest {
protected:
    // The base class has to show the page first, since the INN is then typed into it key by key.
    // 1234567894 has a matching check digit (279 mod 11 = 4), so the warning about an incorrect
    // INN stays away from the reports.
    void SetUp() override {
        RegistrationPageTest::SetUp();
        Type("edtINN", "1234567894");
        fake.SetValue(DispId::DocumentNumber, OleVariant(int32_t{5}));
        // As a signed integer this is 3000000000 - 4294967296 = -1294967296; the reports have to
        // turn it back into the unsigned number.
        fake.SetValue(DispId::FiscalSign, OleVariant(kFiscalSign3000000000));
        // The two trailing blanks are there to show whether the report trims the driver's text.
        fake.SetValue(DispId::INN, OleVariant(std::u16string(u"7707083893  ")));
        fake.SetValue(DispId::KKTRegistrationNumber, OleVariant(std::u16string(u"0000001234057849")));
        fake.SetValue(DispId::TaxType, OleVariant(int32_t{9}));
        fake.SetValue(DispId::WorkMode, OleVariant(int32_t{5}));
        fake.SetValue(DispId::RegistrationReasonCode, OleVariant(int32_t{4}));
        // An OLE date counts days from 30 December 1899, so this is 45356. The time below is a
        // fraction of a day, 50829 / 86400 for 14:07:09.
        fake.SetValue(DispId::Date, OleVariant::Date(OleDate(2024, 3, 5)));
        fake.SetValue(DispId::Time, OleVariant::Date(OleTime(14, 7, 9)));
    }
    // One test switches the formats, which outlive the fixture. Restoring them here works even
    // when an ASSERT leaves that test early.
    void TearDown() override {
        SetRegionalFormats({QStringLiteral("dd.MM.yyyy"), QStringLiteral("HH:mm:ss"), QLocale::c()});
    }
    // Presses a report button as an operator who agrees to the question, if one is asked, and
    // returns the whole memo. An error or warning as the last box fails the test with its text.
    QStringList ReportOf(const char* button) {
        // Assigned, not appended, so each call starts with exactly one "yes", whether or not the
        // previous button used its own.
        boxes.ConfirmAnswers = {true};
        Press(button);
        EXPECT_TRUE(boxes.Shown.isEmpty() || boxes.Shown.back().kind == "confirm")
            << boxes.Shown.back().text.toStdString();
        return Lines();
    }
};

// The value lines are spelled out here without Value(), which also checks that helper's width: the
// 8 characters of "Номер ФД" are followed by 20 blanks.
TEST_F(RegistrationReportsTest, RegistrationReport) {
    EXPECT_EQ(ReportOf("btnFNRegistration"), QStringList({
                                                 "Регистрация ККТ",
                                                 kSeparator,
                                                 " Номер ФД                    : 5",
                                                 " Фискальный признак          : 3000000000",
                                             }));
}

// The reason code 4 set in SetUp must not appear: this report has only the document number and
// fiscal sign.
TEST_F(RegistrationReportsTest, ReRegistrationReport) {
    EXPECT_EQ(ReportOf("btnFNReRegistration"), QStringList({
                                                   "Перерегистрация ККТ",
                                                   kSeparator,
                                                   Value("Номер ФД", "5"),
                                                   Value("Фискальный признак", "3000000000"),
                                               }));
}

// This report uses the long name of the document number; its 27 characters leave one blank before
// the colon.
TEST_F(RegistrationReportsTest, CloseReport) {
    EXPECT_EQ(ReportOf("btnCloseFiscal"), QStringList({
                                              "Закрытие фискального режима",
                                              kSeparator,
                                              " Номер фискального документа : 5",
                                              Value("Фискальный признак", "3000000000"),
                                          }));
}

// Title, separator and nine values make 11 lines, the count and order that other tests here index
// into.
TEST_F(RegistrationReportsTest, ResultsReportWithItsTitleAsAPlainLine) {
    EXPECT_EQ(ReportOf("btnGetFiscalResult"), QStringList({
                                                  " Итоги регистрации",
                                                  kSeparator,
                                                  // the driver's texts as they are, blanks included
                                                  Value("ИНН", "7707083893  "),
                                                  Value("Рег. номер ККТ", "0000001234057849"),
                                                  Value("Код Сист. налогообложения", "9"),
                                                  Value("Режим работы", "5"),
                                                  Value("Дата", "05.03.2024"),
                                                  Value("Время", "14:07:09"),
                                                  Value("Код причины перерегистрации", "4"),
                                                  Value("Номер ФД", "5"),
                                                  Value("Фискальный признак", "3000000000"),
                                              }));
}

// The report is first built in the memo, then saved through the menu's function with a scripted
// file name.
TEST_F(RegistrationReportsTest, TheResultsReportSavedFromTheMemosMenuHoldsItsLines) {
    ReportOf("btnGetFiscalResult");
    // The folder is deleted when it goes out of scope. The QFile is declared later, so it is
    // destroyed, and closed, before that.
    QTemporaryDir folder;
    const QString path = folder.filePath("итоги.txt");
    boxes.FileNames.push_back(path);
    // Fatal on failure, because without a saved file there is nothing to read back.
    ASSERT_TRUE(ChooseSaveReport(*Memo()));

    QFile file(path);
    // Read as text: the lines end as the system's text files' do (CR LF on Windows).
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    // The file is UTF-8 and its last line ends with a line break too.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              " Итоги регистрации\n" + kSeparator + "\n" + Value("ИНН", "7707083893  ") + "\n" +
                  Value("Рег. номер ККТ", "0000001234057849") + "\n" +
                  Value("Код Сист. налогообложения", "9") + "\n" + Value("Режим работы", "5") + "\n" +
                  Value("Дата", "05.03.2024") + "\n" + Value("Время", "14:07:09") + "\n" +
                  Value("Код причины перерегистрации", "4") + "\n" + Value("Номер ФД", "5") + "\n" +
                  Value("Фискальный признак", "3000000000") + "\n");
    // Neither fetching the results nor saving them may show a box, so this button asks no question
    // either.
    EXPECT_EQ(boxes.Shown, QList<ShownBox>());
    EXPECT_EQ(Lines().size(), 11);
}

// The same bits read differently by field: -1 stays -1 as a tax code but is 4294967295 as a
// document number, and INT32_MIN is 2147483648 as a fiscal sign.
TEST_F(RegistrationReportsTest, CodesAreSignedWhileDocumentNumbersAndFiscalSignsAreUnsigned) {
    fake.SetValue(DispId::TaxType, OleVariant(int32_t{-1}));
    fake.SetValue(DispId::WorkMode, OleVariant(int32_t{INT32_MIN}));
    fake.SetValue(DispId::RegistrationReasonCode, OleVariant(int32_t{-4}));
    fake.SetValue(DispId::DocumentNumber, OleVariant(int32_t{-1}));
    fake.SetValue(DispId::FiscalSign, OleVariant(int32_t{INT32_MIN}));
    const QStringList lines = ReportOf("btnGetFiscalResult");
    // Fatal, as the indexes below would otherwise run past a shorter list. Values start at index
    // 2, after title and separator.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[4], Value("Код Сист. налогообложения", "-1"));
    EXPECT_EQ(lines[5], Value("Режим работы", "-2147483648"));
    EXPECT_EQ(lines[8], Value("Код причины перерегистрации", "-4"));
    EXPECT_EQ(lines[9], Value("Номер ФД", "4294967295"));
    EXPECT_EQ(lines[10], Value("Фискальный признак", "2147483648"));
}

// The document number gets the same value, so the last two lines of each report must both end in
// 3000000000.
TEST_F(RegistrationReportsTest, AFiscalSignOf3000000000IsPositiveInAllThreeReports) {
    fake.SetValue(DispId::DocumentNumber, OleVariant(kFiscalSign3000000000));
    for (const char* button :
         {"btnFNRegistration", "btnFNReRegistration", "btnCloseFiscal", "btnGetFiscalResult"}) {
        const QStringList lines = ReportOf(button);
        ASSERT_GE(lines.size(), 4) << button;
        EXPECT_TRUE(lines.back().endsWith(": 3000000000")) << button << ": " << lines.back().toStdString();
        EXPECT_TRUE(lines[lines.size() - 2].endsWith(": 3000000000")) << button;
        // -1294967296 is what a signed reading of these bits would print.
        EXPECT_FALSE(lines.join("").contains('-' + QString("1294967296"))) << button;
    }
}

TEST_F(RegistrationReportsTest, DateAndTimeFollowTheRegionalFormats) {
    // These formats differ from the usual ones in order, separators, leading zeros and the 12-hour
    // clock, so a fixed format could not pass.
    SetRegionalFormats({QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP"), QLocale(QLocale::English)});
    // a date that carries a time and a time that carries a date show only their own part
    fake.SetValue(DispId::Date, OleVariant::Date(OleDate(2024, 12, 31) + OleTime(23, 59, 59)));
    fake.SetValue(DispId::Time, OleVariant::Date(OleDate(2024, 3, 5) + OleTime(9, 5, 7)));
    const QStringList lines = ReportOf("btnGetFiscalResult");
    ASSERT_EQ(lines.size(), 11);
    // The value is 45657.99999, one second before midnight. Rounding it to whole days would show
    // 1/1/2025.
    EXPECT_EQ(lines[6], Value("Дата", "12/31/2024"));
    EXPECT_EQ(lines[7], Value("Время", "9:05:07 AM"));
}

// Each redraw is counted, so the difference tells how the lines were added: the results report
// must cause 1 + 11 = 12.
TEST_F(RegistrationReportsTest, LinesAreAddedOneByOneOutsideAnUpdateBracket) {
    const std::pair<const char*, int> reports[] = {{"btnFNRegistration", 4},
                                                   {"btnFNReRegistration", 4},
                                                   {"btnCloseFiscal", 4},
                                                   {"btnGetFiscalResult", 11}};
    for (const auto& [button, lines] : reports) {
        // The page and its memo live through all four presses, so the count is read anew before
        // each one.
        const int before = Memo()->RedrawCount();
        ReportOf(button);
        // one redraw for clearing, then one per line
        EXPECT_EQ(Memo()->RedrawCount(), before + 1 + lines) << button;
        // An update bracket left open would still be seen here after the report is done.
        EXPECT_FALSE(Memo()->InUpdate()) << button;
    }
}

} // namespace
