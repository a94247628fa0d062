// The main window on a real X server (tests/e2e/under_x_server.py starts one and is the hand from
// outside): while "Закрыть смену" runs its call into the driver, the input clock reads the X server's
// time, and a second click on the button, which the X server takes during the call and the program reads
// only after it, does not close the shift again, also when it reaches the button once the window takes
// input again.

#include "SlowFake.h"
#include "app/DriverCallWaiting.h"
#include "app/fmuMain.h"
#include "driver/untDriver.h"
#include "support/FakeDispatch.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

// What the hand from outside did: the X server's time just before its click and just after it.
struct OutsideClick {
    bool made = false;
    quint32 before = 0;
    quint32 after = 0;
    std::string said;
};

// Clicks the point of the screen through the X server, from another process, and returns once the server
// has taken the click; nothing of this process's event loop runs meanwhile.
OutsideClick ClickFromOutside(const QPoint& at) {
    OutsideClick click;
    const QString hand = qEnvironmentVariable("KKT_X_HAND");
    if (hand.isEmpty()) {
        click.said = "KKT_X_HAND is not set: run under tests/e2e/under_x_server.py";
        return click;
    }
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {hand, QStringLiteral("click"), QString::number(at.x()), QString::number(at.y())});
    const bool ended = process.waitForFinished(30000);
    const QString output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    click.said = (output + QString::fromUtf8(process.readAllStandardError())).toStdString();
    const QStringList times = output.split(QLatin1Char(' '));
    bool read = ended && process.exitCode() == 0 && times.size() == 2;
    bool beforeRead = false;
    bool afterRead = false;
    if (read) {
        click.before = times[0].toUInt(&beforeRead);
        click.after = times[1].toUInt(&afterRead);
    }
    click.made = read && beforeRead && afterRead;
    return click;
}

// Counts the presses and releases that reach an object past the program's own filters: the button, and
// the window the platform delivers the mouse to, which hands the button only a release whose press it
// saw.
class MouseInput final : public QObject {
public:
    int presses = 0;
    int releases = 0;
    void Reset() { presses = releases = 0; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        if (event->type() == QEvent::MouseButtonRelease)
            ++releases;
        return false;
    }
};

class XServerInput : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under tests/e2e/under_x_server.py";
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
        closeShift->installEventFilter(&button);
        ASSERT_NE(window->windowHandle(), nullptr);
        window->windowHandle()->installEventFilter(&platformWindow);
    }
    void TearDown() override {
        window.reset();
        FreeDriver();
    }
    int Closings() const { return fake_->CallCount("PrintReportWithCleaning"); }

    // The program's own waiting, with its own clock: the one this platform gives.
    DriverCallWaiting waiting;
    RecordingMessageBoxes boxes;
    SlowFake* fake_ = nullptr;
    std::unique_ptr<TfmMain> window;
    QPushButton* closeShift = nullptr;
    MouseInput button;
    MouseInput platformWindow;
};

TEST_F(XServerInput, AClickTheServerTakesDuringTheCallDoesNotCloseTheShiftAgain) {
    struct Case {
        const char* name;
        // The window takes input again before the program reads the click from its connection, so only
        // the click's time stamp tells that it was made during the call.
        bool windowTakesInputFirst;
    };
    const Case cases[] = {
        {"read once the window takes input again", true},
        {"read as the event loop comes to it", false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const InputClock clock = SystemInputClock();
        const int before = Closings();
        std::optional<quint32> callBegan;
        std::optional<quint32> callEnding;
        OutsideClick second;
        bool clickedAgain = false;
        fake_->During = [&](const std::string& what) {
            if (what != "PrintReportWithCleaning" || clickedAgain)
                return;
            clickedAgain = true;
            callBegan = clock();
            button.Reset();
            platformWindow.Reset();
            second = ClickFromOutside(closeShift->mapToGlobal(closeShift->rect().center()));
            callEnding = clock();
        };
        QTest::mouseClick(closeShift, Qt::LeftButton);
        ASSERT_TRUE(second.made) << second.said;
        if (each.windowTakesInputFirst)
            QCoreApplication::sendPostedEvents();
        // The release passes, whatever becomes of the press: it tells that the click has been read.
        EXPECT_TRUE(QTest::qWaitFor([&] { return platformWindow.releases > 0; }, 20000));
        fake_->During = nullptr;
        // Whatever the click started runs to its end, and the window takes input again.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();

        EXPECT_EQ(button.presses, 0);
        EXPECT_EQ(Closings(), before + 1);
        EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
        boxes.Shown.clear();
        // The clock the program judges its input by is the X server's: it read the server's time around
        // the click from the hand's own connection.
        EXPECT_TRUE(callBegan.has_value() && callEnding.has_value()) << "the input clock gave no time";
        if (callBegan && callEnding) {
            EXPECT_TRUE(StampedWithin(second.before, *callBegan, *callEnding))
                << second.before << " not within " << *callBegan << ".." << *callEnding;
            EXPECT_TRUE(StampedWithin(second.after, *callBegan, *callEnding))
                << second.after << " not within " << *callBegan << ".." << *callEnding;
        }
    }
    // Once the wait is over the button works again, for a click from outside too.
    const int before = Closings();
    const OutsideClick later = ClickFromOutside(closeShift->mapToGlobal(closeShift->rect().center()));
    ASSERT_TRUE(later.made) << later.said;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Closings() == before + 1; }, 20000));
    EXPECT_EQ(Closings(), before + 1);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
