// The page as the operator meets it: its design, the two buttons that write no report, and a page that
// has no driver to talk to.

#include "ConnectionPageTest.h"

#include "widgets/MemoContextMenu.h"

#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QTemporaryDir>

namespace {

// Compared as the memo's complete content, so a line added, removed or altered by a button shows
// up as a difference.
const QStringList kMemoText = {" отчет, который должен остаться"};

class ConnectionButtonsTest : public ConnectionPageTest {
protected:
    // The count is taken after the line is added, so a redraw caused by filling the memo is not
    // blamed on the button under test.
    void SetUp() override {
        ConnectionPageTest::SetUp();
        Memo()->AddLine(kMemoText.front());
        redrawsBefore = Memo()->RedrawCount();
    }
    // The text alone would not notice a memo that was cleared and filled again with the same line;
    // the unchanged redraw count does.
    void ExpectMemoUntouched() {
        EXPECT_EQ(Lines(), kMemoText);
        EXPECT_EQ(Memo()->RedrawCount(), redrawsBefore);
    }

    int redrawsBefore = 0;
};

// The boxes are not cleared between the presses, so the single check after the loop covers all
// three results, 1 and -1 included.
TEST_F(ConnectionButtonsTest, SettingsOpensTheDriverDialogAndIgnoresItsResult) {
    for (const int32_t result : {0, 1, -1}) {
        fake.Log.clear();
        fake.SetResult("ShowProperties", result);
        Press("btnSettings");
        EXPECT_EQ(fake.Log, std::vector<std::string>({"call ShowProperties"})) << result;
    }
    EXPECT_TRUE(boxes.Shown.isEmpty());
    ExpectMemoUntouched();
}

TEST_F(ConnectionButtonsTest, CloseSessionAsksNothingAndLeavesTheMemo) {
    Press("btnCloseSession");

    // no property is set before the call and nothing is read after it
    EXPECT_EQ(fake.Log, std::vector<std::string>({"call PrintReportWithCleaning"}));
    EXPECT_TRUE(boxes.Shown.isEmpty());
    ExpectMemoUntouched();
}

TEST_F(ConnectionButtonsTest, AReportSavedFromTheMemosMenuHoldsExactlyItsLines) {
    fake.SetValue(DispId::UDescription, OleVariant(std::u16string(u"ККТ-Ф 01")));
    Press("btnGetStatus");
    const QStringList report = Lines();
    // Guards the comparisons below: a report cut short would still equal its own saved copy.
    ASSERT_GT(report.size(), 30);
    QTemporaryDir folder;
    const QString path = folder.filePath("status");
    // Queued before the menu choice so that the name is there when saving asks for it. It has no
    // extension, and the file is opened below under the same name, so saving must not add one.
    boxes.FileNames.push_back(path);

    ASSERT_TRUE(ChooseSaveReport(*Memo()));

    QFile file(path);
    // Read as text: the lines end as the system's text files' do (CR LF on Windows).
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString saved = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(saved.startsWith(kSeparator + "\n" + " Модель                    : ККТ-Ф 01\n" + kSeparator +
                                 "\n" + " Режим: \n"));
    // join puts a line end between lines but not after the last, hence the extra one: lines a and
    // b are saved as "a\nb\n".
    EXPECT_EQ(saved, report.join('\n') + '\n');
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Lines(), report);
}

// The box takes its text from the driver's description, so the log is not limited to one entry
// here; the call count shows that the refused call is not repeated.
TEST_F(ConnectionButtonsTest, CloseSessionRefusedShowsTheRegistersErrorOnly) {
    FailMethod("PrintReportWithCleaning", 78, u"Смена не открыта");
    Press("btnCloseSession");

    EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Ошибка 78, Смена не открыта.")}));
    EXPECT_EQ(fake.CallCount("PrintReportWithCleaning"), 1);
    ExpectMemoUntouched();
}

// The two report buttons normally replace the memo's text, so an untouched memo shows that the
// missing driver is noticed before the old report is cleared. An update bracket left open would
// hold back later redraws, which the last check rules out.
TEST_F(ConnectionButtonsTest, WithoutADriverEveryButtonSaysSoAndTheMemoStays) {
    FreeDriver();
    for (const char* button : {"btnSettings", "btnGetStatus", "btnCloseSession", "btnGetFNStatus"}) {
        boxes.Shown.clear();
        Press(button);
        EXPECT_EQ(boxes.Shown, QList<ShownBox>({ErrorBox("Драйвер ККТ не загружен.")})) << button;
    }
    ExpectMemoUntouched();
    EXPECT_FALSE(Memo()->InUpdate());
}

// The designed Tahoma and Courier New; elsewhere than on Windows, the installed faces with their metrics.
#if defined(Q_OS_WIN)
const QString kPageFamily = QStringLiteral("Tahoma");
const QString kMemoFamily = QStringLiteral("Courier New");
#else
// Just the family names depend on the platform; the pixel sizes and rectangles expected below are
// the same everywhere.
const QString kPageFamily = QStringLiteral("Liberation Sans");
const QString kMemoFamily = QStringLiteral("Liberation Mono");
#endif

// Serves both buttons and bevels; the caption stays empty for bevels, which have no text to check.
struct ControlDesign {
    const char* name;
    QRect geometry;
    QString caption;
};

TEST_F(ConnectionButtonsTest, DesignPlacesTheControlsAsDrawn) {
    EXPECT_EQ(page.windowTitle(), "Подключение");
    EXPECT_EQ(page.size(), QSize(657, 431));
    EXPECT_EQ(page.font().family(), kPageFamily);
    EXPECT_EQ(page.font().pixelSize(), 11);

    const ControlDesign buttons[] = {
        {"btnSettings", QRect(1, 0, 177, 33), "Настройка свойств..."},
        {"btnGetStatus", QRect(1, 39, 177, 33), "Запрос состояния ККТ"},
        {"btnCloseSession", QRect(201, 0, 177, 33), "Закрыть смену"},
        {"btnGetFNStatus", QRect(201, 39, 177, 33), "Запрос состояния ФН"},
    };
    for (const auto& design : buttons) {
        QPushButton* button = Button(design.name);
        ASSERT_NE(button, nullptr) << design.name;
        EXPECT_EQ(button->geometry(), design.geometry) << design.name;
        EXPECT_EQ(button->text(), design.caption) << design.name;
        EXPECT_TRUE(button->isEnabled()) << design.name;
    }

    const ControlDesign bevels[] = {{"bvl2", QRect(188, 4, 10, 71), {}}, {"bvl1", QRect(388, 3, 10, 71), {}}};
    for (const auto& design : bevels) {
        auto* bevel = page.findChild<QFrame*>(QLatin1String(design.name));
        ASSERT_NE(bevel, nullptr) << design.name;
        EXPECT_EQ(bevel->geometry(), design.geometry) << design.name;
        EXPECT_EQ(bevel->frameShape(), QFrame::VLine) << design.name;
        // only the left line of the bevel is drawn
        EXPECT_EQ(bevel->frameRect().left(), 0) << design.name;
        // Qt draws a VLine down the middle of the frame rectangle, so with the full width of 10 it
        // would stand near x = 5. A rectangle at most 2 wide that starts at 0 keeps it on the left
        // edge.
        EXPECT_LE(bevel->frameRect().width(), 2) << design.name;
    }

    TMemo* memo = Memo();
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->geometry(), QRect(1, 80, 650, 350));
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->font().family(), kMemoFamily);
    EXPECT_EQ(memo->font().pixelSize(), 15);
    // family() and pixelSize() return what was requested, while QFontInfo tells what the system
    // really found. The report aligns its colons with spaces, which works in a fixed pitch font
    // alone.
    EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch());
}

TEST_F(ConnectionButtonsTest, TabGoesThroughTheButtonsAndTheMemoInDesignOrder) {
    const QStringList designed = {"btnSettings", "btnGetStatus", "Memo", "btnCloseSession", "btnGetFNStatus"};
    // Without an active window focusWidget() can be null, and the first read of its name would
    // crash.
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    Button("btnSettings")->setFocus();
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (int step = 1; step < designed.size(); ++step) {
        // The key goes to whichever control has the focus, the memo included, so the memo must
        // pass Tab on instead of keeping it. Four presses visit the five controls.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, designed);
}

// The page grows from 657x431 by 243 and 169, and the memo from 650x350 by the same amounts, to
// 893x519. Its top left corner and the button stay where they were.
TEST_F(ConnectionButtonsTest, MemoGrowsWithThePageOnAllFourSides) {
    page.resize(900, 600);
    EXPECT_EQ(Memo()->geometry(), QRect(1, 80, 893, 519));
    EXPECT_EQ(Button("btnGetFNStatus")->geometry(), QRect(201, 39, 177, 33));
}

} // namespace
