// The main window while a call into the driver runs, on the "Подключение" page's "Закрыть смену": a
// second click made meanwhile does not close the shift again, whether it reached the window during the
// call or waited in a queue until the call was over; the wait cursor shows for a call that lasts and not
// for a quick one; the window is never greyed.

#include "app/DriverCallWaiting.h"
#include "SlowFake.h"
#include "app/fmuMain.h"
#include "driver/untDriver.h"
#include "support/FakeDispatch.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace {

// Stands in for the cursor's timer so that a call "lasts" exactly when the test says so.
struct DelayState {
    bool running = false;
    bool ranOut = false;
    std::function<void()> ranOutCallback;
};

class ManualCursorDelay final : public CursorDelay {
public:
    explicit ManualCursorDelay(DelayState& state) : FState(state) {}
    void Start(std::function<void()> ranOut) override { FState = {true, false, std::move(ranOut)}; }
    void Stop() override { FState = {}; }
    bool HasRunOut() const override { return FState.running && FState.ranOut; }

private:
    DelayState& FState;
};

class DriverCallWaitingTest : public testing::Test {
protected:
    void SetUp() override {
        FreeDriver();
        SetDriverBackendFactory([this] {
            auto fake = std::make_unique<SlowFake>();
            fake_ = fake.get();
            return fake;
        });
        window = std::make_unique<TfmMain>();
        ASSERT_NE(fake_, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        closeShift = window->findChild<QPushButton*>("btnCloseSession");
        ASSERT_NE(closeShift, nullptr);
        ASSERT_TRUE(closeShift->isVisible());
        ASSERT_EQ(closeShift->text(), "Закрыть смену");
    }
    void TearDown() override {
        window.reset();
        FreeDriver();
    }
    // Lets the event loop deliver what waits in the queues, as it does once a handler has returned.
    static void LetTheLoopRun() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    int Closings() const { return fake_->CallCount("PrintReportWithCleaning"); }
    // The cursor the user sees over the button: an application-wide cursor covers every window.
    Qt::CursorShape ShownCursor() const {
        return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                              : closeShift->cursor().shape();
    }

    DelayState delay;
    DriverCallWaiting waiting{std::make_unique<ManualCursorDelay>(delay)};
    RecordingMessageBoxes boxes;
    SlowFake* fake_ = nullptr;
    std::unique_ptr<TfmMain> window;
    QPushButton* closeShift = nullptr;
};

// A click as the system delivers it later, once the thread handles its queue again.
void QueueClick(QWidget* button) {
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = QPointF(button->mapToGlobal(QPoint(0, 0))) + centre;
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

struct SecondClick {
    const char* name;
    std::function<void(QPushButton*)> click;
};

TEST_F(DriverCallWaitingTest, ASecondClickOnCloseShiftDuringTheCallDoesNotCloseAgain) {
    const SecondClick cases[] = {
        // A call that handles the thread's messages (the control's dialog) delivers the click at once.
        {"delivered during the call", [](QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }},
        {"delivered by key during the call",
         [](QPushButton* button) { QTest::keyClick(button, Qt::Key_Space); }},
        // A call that handles none leaves it queued until it returns.
        {"queued until the call returns", QueueClick},
#if defined(Q_OS_WIN)
        {"queued by the system until the call returns",
         [](QPushButton* button) {
             const HWND window = reinterpret_cast<HWND>(button->window()->winId());
             const QPoint at = button->mapTo(button->window(), button->rect().center());
             PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x(), at.y()));
             PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x(), at.y()));
         }},
#endif
    };
    for (const SecondClick& second : cases) {
        SCOPED_TRACE(second.name);
        const int before = Closings();
        bool greyed = true;
        bool clickedAgain = false;
        fake_->During = [&](const std::string& what) {
            if (what != "PrintReportWithCleaning" || clickedAgain)
                return;
            clickedAgain = true;
            greyed = !closeShift->isEnabled() || !window->isEnabled();
            second.click(closeShift);
        };
        QTest::mouseClick(closeShift, Qt::LeftButton);
        LetTheLoopRun();

        EXPECT_TRUE(clickedAgain);
        EXPECT_EQ(Closings(), before + 1);
        EXPECT_FALSE(greyed);
        EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
        boxes.Shown.clear();
    }
    // Once the wait is over the button works again.
    fake_->During = nullptr;
    const int before = Closings();
    QTest::mouseClick(closeShift, Qt::LeftButton);
    EXPECT_EQ(Closings(), before + 1);
}

TEST_F(DriverCallWaitingTest, TheWaitCursorShowsForACallThatLastsAndNotForAQuickOne) {
    struct Case {
        const char* name;
        std::function<void()> duringTheCall;
        const char* watched;
        Qt::CursorShape expected;
    };
    const Case cases[] = {
        {"a quick call", [] {}, "PrintReportWithCleaning", Qt::ArrowCursor},
        // A call that handles events (a dialog of the control's) lets the cursor's timer fire.
        {"a call that lasts and handles events",
         [this] {
             delay.ranOut = true;
             delay.ranOutCallback();
         },
         "PrintReportWithCleaning", Qt::WaitCursor},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Qt::CursorShape during = Qt::BlankCursor;
        fake_->During = [&](const std::string& what) {
            if (what != each.watched)
                return;
            each.duringTheCall();
            during = ShownCursor();
        };
        QTest::mouseClick(closeShift, Qt::LeftButton);
        EXPECT_EQ(during, each.expected);
        LetTheLoopRun();
        EXPECT_EQ(ShownCursor(), Qt::ArrowCursor);
        EXPECT_FALSE(delay.running);
    }
}

// A dialog made before the call and hidden when it begins, as a driver makes its dialog ahead and shows it
// in the call: shown during the call, it takes clicks and typing and keeps its own cursors once the wait
// cursor shows over the main window, whether it was never shown before, or shown and hidden again, and
// with a native window of its own or not.
TEST_F(DriverCallWaitingTest, ADialogMadeHiddenBeforeTheCallAndShownInItTakesInputAndKeepsItsCursor) {
    struct Case {
        const char* name;
        std::function<void(QDialog&)> beforeTheCall;
    };
    const Case cases[] = {
        {"never shown before", [](QDialog&) {}},
        {"never shown, with its native window", [](QDialog& dialog) { dialog.winId(); }},
        {"shown once and hidden again",
         [](QDialog& dialog) {
             dialog.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
             dialog.hide();
         }},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        QDialog dialog;
        auto* edit = new QLineEdit(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addWidget(ok);
        int okClicks = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++okClicks; });
        ASSERT_NO_FATAL_FAILURE(each.beforeTheCall(dialog));
        ASSERT_FALSE(dialog.isVisible());

        std::vector<std::pair<std::string, Qt::CursorShape>> cursors;
        QString typed;
        int clicksInTheCall = -1;
        fake_->During = [&](const std::string& what) {
            if (what != "PrintReportWithCleaning")
                return;
            dialog.show();
            if (!QTest::qWaitForWindowExposed(&dialog))
                return;
            delay.ranOut = true;
            delay.ranOutCallback();
            cursors = {{"main window", ShownCursor()},
                       {"dialog", dialog.cursor().shape()},
                       {"dialog's edit", edit->cursor().shape()},
                       {"dialog's button", ok->cursor().shape()}};
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, QStringLiteral("COM7"));
            typed = edit->text();
            QTest::mouseClick(ok, Qt::LeftButton);
            clicksInTheCall = okClicks;
            dialog.hide();
        };
        const int before = Closings();
        QTest::mouseClick(closeShift, Qt::LeftButton);
        LetTheLoopRun();
        fake_->During = nullptr;

        EXPECT_EQ(cursors, (std::vector<std::pair<std::string, Qt::CursorShape>>{
                               {"main window", Qt::WaitCursor},
                               {"dialog", Qt::ArrowCursor},
                               {"dialog's edit", Qt::IBeamCursor},
                               {"dialog's button", Qt::ArrowCursor}}));
        EXPECT_EQ(typed.toStdString(), "COM7");
        EXPECT_EQ(clicksInTheCall, 1);
        EXPECT_EQ(Closings(), before + 1);
        EXPECT_EQ(ShownCursor(), Qt::ArrowCursor);
        EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
        boxes.Shown.clear();
    }
}

// The status report reads one property after another with no event handled in between: once those calls
// together have lasted, the next one shows the wait cursor.
TEST_F(DriverCallWaitingTest, ManyQuickCallsThatTogetherLastShowTheWaitCursor) {
    Qt::CursorShape atTheModel = Qt::BlankCursor;
    fake_->During = [&](const std::string& what) {
        if (what == "GetDeviceMetrics")
            delay.ranOut = true;
        if (what == "UDescription")
            atTheModel = ShownCursor();
    };
    QTest::mouseClick(window->findChild<QPushButton*>("btnGetStatus"), Qt::LeftButton);
    EXPECT_EQ(atTheModel, Qt::WaitCursor);
    LetTheLoopRun();
    EXPECT_EQ(ShownCursor(), Qt::ArrowCursor);
}

} // namespace
