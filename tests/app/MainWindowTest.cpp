// The main window as the operator meets it: the numbered task list, the page site, switching pages,
// resizing, and a driver that cannot be created.

#include "app/DefaultBackend.h"
#include "app/fmuMain.h"
#include "driver/untDriver.h"
#include "platform/runtime/Exception.h"
#include "support/FakeDispatch.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Each test gets a window that is built but not yet shown, so the state before the first show can
// be checked too; ShowWindow() does the showing.
class MainWindowTest : public testing::Test {
protected:
    QTreeWidget* Tasks() { return window->findChild<QTreeWidget*>("lvTasks"); }
    QWidget* Site() { return window->findChild<QWidget*>("pnlSite"); }
    TParamPage* Page(int index) { return window->Pages()->Items(index); }
    QStringList TaskTexts() {
        QStringList texts;
        for (int i = 0; i < Tasks()->topLevelItemCount(); ++i)
            texts << Tasks()->topLevelItem(i)->text(0);
        return texts;
    }
    // One flag per page, in the order of Pages(). isVisible() also needs every ancestor to be
    // shown, so before ShowWindow() all the flags are false.
    QList<bool> Visibility() {
        QList<bool> visible;
        for (int i = 0; i < window->Pages()->Count(); ++i)
            visible << Page(i)->isVisible();
        return visible;
    }
    void ShowWindow() {
        window->show();
        // A failed ASSERT leaves only this helper, not the test that called it, which then goes on
        // with an unexposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The order of these members matters: the recorder and the driver scope are constructed before
    // the window, whose constructor may already need them, and are destroyed after it.
    RecordingMessageBoxes boxes;
    FakeDriverScope driver;
    std::unique_ptr<TfmMain> window = std::make_unique<TfmMain>();
};

TEST_F(MainWindowTest, FirstShowListsTheThreeTasksAndShowsTheConnectionPage) {
    // Construction alone selects no task. It is the first show that moves the index from -1 to 0
    // and brings up the first page.
    EXPECT_EQ(window->CurrentIndex(), -1);
    EXPECT_EQ(Visibility(), QList<bool>({false, false, false}));
    ShowWindow();

    EXPECT_EQ(window->windowTitle(), "Регистрация ККТ");
    EXPECT_EQ(TaskTexts(), QStringList({"01. Подключение", "02. Настройки ОФД", "03. Регистрация ККТ"}));
    ASSERT_EQ(Tasks()->selectedItems().size(), 1);
    EXPECT_EQ(Tasks()->selectedItems().first(), Tasks()->topLevelItem(0));
    EXPECT_EQ(window->CurrentIndex(), 0);
    EXPECT_EQ(Visibility(), QList<bool>({true, false, false}));
    EXPECT_EQ(Page(0)->parentWidget(), Site());
    // The page is a child of the site, so its geometry is in the site's coordinates and can be
    // compared with rect(), which starts at 0,0.
    EXPECT_EQ(Page(0)->geometry(), Site()->rect());
    EXPECT_EQ(Tasks()->visualItemRect(Tasks()->topLevelItem(0)).height(), 22);
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

TEST_F(MainWindowTest, SwitchingAwayAndBackShowsThePageAsItWasLeft) {
    ShowWindow();
    auto* memo = Page(0)->findChild<QPlainTextEdit*>("Memo");
    ASSERT_NE(memo, nullptr);
    // This text stands for whatever the operator left on the page: it would be gone if coming back
    // made the page's controls anew.
    memo->setPlainText("последний отчёт");

    Tasks()->setCurrentItem(Tasks()->topLevelItem(2));
    EXPECT_EQ(window->CurrentIndex(), 2);
    EXPECT_EQ(Visibility(), QList<bool>({false, false, true}));
    EXPECT_EQ(Page(2)->geometry(), Site()->rect());

    Tasks()->setCurrentItem(Tasks()->topLevelItem(0));
    EXPECT_EQ(Visibility(), QList<bool>({true, false, false}));
    EXPECT_EQ(memo->toPlainText(), "последний отчёт");
}

TEST_F(MainWindowTest, SwitchingPagesKeepsTheFourteenTextsOfTheOFDSettingsPage) {
    // register 1234567 of the shop "Магазин", its server 10.0.0.1:900, as read or typed before
    const std::pair<const char*, QString> texts[] = {
        {"edtOFDServer", "10.0.0.1"},      {"edtOFDPort", "900"},
        {"edtOFDTimeout", "60"},           {"edtUser", "Магазин"},
        {"edtOperator", "Оператор 1"},     {"edtAddress", "ул. Центральная 1"},
        {"edtOFDName", "ОФД 1"},           {"edtOFDUrl", "ofd-site"},
        {"edtINNOFD", "7707083893"},       {"edtTaxOfficeURL", "tax-site"},
        {"edtKKTSerial", "0000001234567"}, {"edtINN", "7712345678"},
        {"edtRNM", "0000001234057849"},    {"edtFNSerial", "9999078900012345"},
    };
    ShowWindow();
    // The page has to be shown before its edits are filled: its controls are built on the first
    // show, and until then findChild would return null.
    Tasks()->setCurrentItem(Tasks()->topLevelItem(1));
    for (const auto& [edit, text] : texts)
        Page(1)->findChild<QLineEdit*>(edit)->setText(text);

    // The 1 in the middle selects the page that is already shown, so that round checks that
    // selecting it again changes nothing. The other rounds leave for page 0 or 2 and come back,
    // twice for each.
    for (int away : {0, 2, 1, 0, 2}) {
        Tasks()->setCurrentItem(Tasks()->topLevelItem(away));
        Tasks()->setCurrentItem(Tasks()->topLevelItem(1));
        EXPECT_EQ(Visibility(), QList<bool>({false, true, false}));
        for (const auto& [edit, text] : texts)
            EXPECT_EQ(Page(1)->findChild<QLineEdit*>(edit)->text(), text) << edit << " after page " << away;
    }
    // Nothing in this test clears the log, so a driver call made by any of the switches, or by
    // filling the edits, would still be found here.
    EXPECT_TRUE(driver.Fake().Log.empty());
}

// What a key on a page set off: the first driver call, message box or file dialog, or nothing.
class PageKeysTest : public MainWindowTest {
protected:
    std::string KeyOn(int page, const char* control, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // The recordings are emptied before the page is switched, so something set off by the
        // switch itself would be reported as well, not only what the key did.
        driver.Fake().Log.clear();
        boxes.Shown.clear();
        boxes.FileDialogs.clear();
        Tasks()->setCurrentItem(Tasks()->topLevelItem(page));
        auto* widget = Page(page)->findChild<QWidget*>(control);
        // ASSERT cannot be used in a function that returns a value, so a missing control comes
        // back as text and fails the caller's comparison with its name in the message.
        if (!widget)
            return std::string("no control ") + control;
        widget->setFocus();
        QTest::keyClick(widget, key, modifiers);
        // The kinds are looked at in a fixed order, not in the order they happened: a button that
        // asked first and then called the driver would give "call ...". An answer starting with
        // "confirm" therefore also proves that no driver call followed the question.
        const std::vector<std::string> calls = driver.Fake().Calls();
        if (!calls.empty())
            return "call " + calls.front();
        if (!boxes.Shown.isEmpty())
            return (boxes.Shown.front().kind + " " + boxes.Shown.front().text).toStdString();
        if (!boxes.FileDialogs.isEmpty())
            return "file dialog *." + boxes.FileDialogs.front().defaultSuffix.toStdString();
        return "nothing";
    }
};

struct PagePress {
    int page;
    const char* button;
    // Exactly the text KeyOn() returns for the press: the kind of effect and then its method,
    // message or file suffix.
    std::string effect;
};

TEST_F(PageKeysTest, EnterAndSpaceOnAFocusedButtonPressItOnEveryPage) {
    const PagePress presses[] = {
        {0, "btnGetStatus", "call GetDeviceMetrics"},
        {0, "btnCloseSession", "call PrintReportWithCleaning"},
        {1, "btnRead", "call ReadTable"},
        {1, "btnSaveFile", "file dialog *.xml"},
        {1, "btnOpenFile", "file dialog *.xml"},
        {2, "btnGetFiscalResult", "call FNGetFiscalizationResult"},
        {2, "btnCloseFiscal", "confirm Произвести закрытие фискального режима?"},
    };
    ShowWindow();
    for (const PagePress& press : presses) {
        // The main Return key and the keypad's Enter are different keys to Qt, the second coming
        // with KeypadModifier, so both are tried besides Space.
        EXPECT_EQ(KeyOn(press.page, press.button, Qt::Key_Return), press.effect) << press.button << " Return";
        EXPECT_EQ(KeyOn(press.page, press.button, Qt::Key_Enter, Qt::KeypadModifier), press.effect)
            << press.button << " Enter";
        EXPECT_EQ(KeyOn(press.page, press.button, Qt::Key_Space), press.effect) << press.button << " Space";
    }
}

TEST_F(PageKeysTest, EnterInAnEditOrTheMemoPressesNothing) {
    const std::pair<int, const char*> edits[] = {
        {0, "Memo"},   {1, "edtOFDServer"}, {1, "edtOFDPort"}, {1, "edtKKTSerial"},
        {2, "edtINN"}, {2, "edtRNM"},       {2, "Memo"},
    };
    ShowWindow();
    for (const auto& [page, edit] : edits) {
        // "nothing" speaks of driver calls, message boxes and file dialogs only. A new line typed
        // into a memo by the key does not count.
        EXPECT_EQ(KeyOn(page, edit, Qt::Key_Return), "nothing") << edit;
        EXPECT_EQ(KeyOn(page, edit, Qt::Key_Enter, Qt::KeypadModifier), "nothing") << edit;
    }
}

TEST_F(MainWindowTest, ArrowKeysSwitchPagesLikeClicks) {
    ShowWindow();
    Tasks()->setFocus();
    // Starting from task 0, Down goes to 1 and then to 2, and Up returns to 1.
    QTest::keyClick(Tasks(), Qt::Key_Down);
    EXPECT_EQ(window->CurrentIndex(), 1);
    QTest::keyClick(Tasks(), Qt::Key_Down);
    EXPECT_EQ(Visibility(), QList<bool>({false, false, true}));
    QTest::keyClick(Tasks(), Qt::Key_Up);
    EXPECT_EQ(Visibility(), QList<bool>({false, true, false}));
}

TEST_F(MainWindowTest, ClickingAnItemWithTheMouseSwitchesPages) {
    ShowWindow();
    const QRect third = Tasks()->visualItemRect(Tasks()->topLevelItem(2));
    // visualItemRect() gives viewport coordinates, so the click goes to the viewport and not to
    // the tree widget around it.
    QTest::mouseClick(Tasks()->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(Visibility(), QList<bool>({false, false, true}));
}

TEST_F(MainWindowTest, ClearingTheSelectionKeepsTheCurrentPage) {
    ShowWindow();
    Tasks()->setCurrentItem(Tasks()->topLevelItem(1));
    // A click into the empty part of the list, below the items.
    QTest::mouseClick(Tasks()->viewport(), Qt::LeftButton, {}, QPoint(50, Tasks()->viewport()->height() - 5));
    // clearSelection() leaves no item selected but keeps the current one. The window must not take
    // the empty selection for a wish to leave page 1.
    Tasks()->clearSelection();
    EXPECT_EQ(window->CurrentIndex(), 1);
    EXPECT_EQ(Visibility(), QList<bool>({false, true, false}));
}

TEST_F(MainWindowTest, WindowGrowsToTheLargestPageAndCannotShrinkBelowIt) {
    // The site starts 536 x 547; the widest page is 687 wide, no page is higher than 547, so only the
    // width grows: 747 + (687 - 536).
    EXPECT_EQ(window->size(), QSize(898, 562));
    // The starting size is also the smallest one, while the maximum stays at Qt's limit, so the
    // window can grow but never cut off the largest page.
    EXPECT_EQ(window->minimumSize(), QSize(898, 562));
    EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    ShowWindow();
    window->resize(600, 400);
    // resize() bounds the request by the minimum size at once, so 600 x 400 becomes 898 x 562
    // without a turn of the event loop.
    EXPECT_EQ(window->size(), QSize(898, 562));
}

TEST_F(MainWindowTest, EnlargingTheWindowGrowsTheListHeightTheSiteAndThePages) {
    ShowWindow();
    const QRect list = Tasks()->geometry();
    const QRect site = Site()->geometry();
    window->resize(window->width() + 100, window->height() + 60);
    // Lets pending resize and layout events be handled before the places are read.
    QTest::qWait(0);

    // Only the bottom edge of the list moves, by 60, so its width stays; the site takes both the
    // 100 and the 60.
    EXPECT_EQ(Tasks()->geometry(), list.adjusted(0, 0, 0, 60));
    EXPECT_EQ(Site()->geometry(), site.adjusted(0, 0, 100, 60));
    EXPECT_EQ(Page(0)->size(), Site()->size());
    // A page hidden during the resize has the site's size when it is shown next.
    Tasks()->setCurrentItem(Tasks()->topLevelItem(1));
    EXPECT_EQ(Page(1)->size(), Site()->size());
}

TEST_F(MainWindowTest, ClosingReleasesTheDriver) {
    ShowWindow();
    ASSERT_NE(Driver, nullptr);
    // Closing means destroying the window here: the global Driver is set while the window lives
    // and must be null once its destructor is done.
    window.reset();
    EXPECT_EQ(Driver, nullptr);
}

// Does not use the fixture, which would build its window before the failing factory could be set.
TEST(MainWindowWithoutDriver, OpensEmptyAfterShowingTheCreationErrorOnce) {
    RecordingMessageBoxes boxes;
    // Starts without a driver, so that the factory set next decides whether the window gets one.
    FreeDriver();
    SetDriverBackendFactory(
        []() -> std::unique_ptr<IQuorvelDispatch> { throw EOleException(u"Класс не зарегистрирован"); });
    {
        TfmMain window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(Driver, nullptr);
        EXPECT_EQ(window.Pages(), nullptr);
        EXPECT_EQ(window.findChild<QTreeWidget*>("lvTasks")->topLevelItemCount(), 0);
        EXPECT_TRUE(window.findChild<QWidget*>("pnlSite")->findChildren<QWidget*>().isEmpty());
    }
    // Counted after the window is gone, so the single box covers its construction, its showing and
    // its destruction.
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0].kind, "error");
    // The exception's message has no full stop; the text shown to the operator has one.
    EXPECT_EQ(boxes.Shown[0].text, "Класс не зарегистрирован.");
    EXPECT_EQ(boxes.Shown[0].title, "test_main_window");
    // The factory outlives this test, so the throwing one is replaced for tests that run later in
    // the same process.
    SetDriverBackendFactory(CreateDefaultBackend);
}

} // namespace
