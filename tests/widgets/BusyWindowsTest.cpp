// Windows that wait on a call: which input they drop, by kind while the call runs and by the time stamp
// the system gave it once the call is over, for every device (mouse, keys, wheel, touch, pen); and which
// cursor each window shows meanwhile and afterwards. The input clock is the test's own, so the events
// carry the stamps of a call that lasted from 1000 ms to 2000 ms on it, or of one during which the
// 32-bit counter wrapped around.

#include "platform/widgets/BusyWindows.h"
#include "platform/widgets/QtCompat.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTabletEvent> // empty without tablet events
#include <QTest>
#include <QTouchEvent>
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QPointingDevice>
#endif
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The delay of the wait cursor runs out when the test says so.
class ManualDelay final : public CursorDelay {
public:
    explicit ManualDelay(std::function<void()>& ranOut) : FRanOut(ranOut) {}
    void Start(std::function<void()> ranOut) override { FRanOut = std::move(ranOut); }
    void Stop() override { FRanOut = nullptr; }
    bool HasRunOut() const override { return false; }

private:
    std::function<void()>& FRanOut;
};

// A window whose action starts on any press, key, wheel turn, touch or pen: it lists what reached it.
class ActionTarget final : public QWidget {
public:
    ActionTarget() {
        setAttribute(Qt::WA_AcceptTouchEvents);
        setMouseTracking(true);
        resize(200, 100);
    }
    std::vector<std::string> received;

protected:
    bool event(QEvent* event) override {
        // Asked before a key press whether a shortcut may take it: no action of its own.
        if (!IsInputEvent(event) || event->type() == QEvent::ShortcutOverride)
            return QWidget::event(event);
        received.push_back(Name(event->type()));
        event->accept();
        return true;
    }

private:
    static std::string Name(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
            return "mouse press";
        case QEvent::MouseButtonRelease:
            return "mouse release";
        case QEvent::MouseMove:
            return "mouse move";
        case QEvent::KeyPress:
            return "key press";
        case QEvent::KeyRelease:
            return "key release";
        case QEvent::Wheel:
            return "wheel";
        case QEvent::TouchBegin:
            return "touch begin";
        case QEvent::TouchUpdate:
            return "touch update";
        case QEvent::TouchEnd:
            return "touch end";
        case QEvent::TabletPress:
            return "pen press";
        case QEvent::TabletMove:
            return "pen move";
        case QEvent::TabletRelease:
            return "pen release";
        default:
            return "event " + std::to_string(type);
        }
    }
};

using EventMaker = std::function<std::unique_ptr<QInputEvent>()>;

std::unique_ptr<QInputEvent> Mouse(QEvent::Type type) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    return std::make_unique<QMouseEvent>(type, QPointF(20, 20), QPointF(20, 20), button, held,
                                         Qt::NoModifier);
}

// One finger at (20, 20) on a touch screen of ten points.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
const QPointingDevice* TouchScreen() {
    static const QPointingDevice device(
        "touch screen", 7001, QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
        QInputDevice::Capability::Position | QInputDevice::Capability::Area, 10, 0);
    return &device;
}

std::unique_ptr<QInputEvent> Touch(QEvent::Type type) {
    const QEventPoint::State state = type == QEvent::TouchBegin    ? QEventPoint::State::Pressed
                                     : type == QEvent::TouchUpdate ? QEventPoint::State::Updated
                                                                   : QEventPoint::State::Released;
    QEventPoint point(1, state, QPointF(20, 20), QPointF(20, 20));
    return std::make_unique<QTouchEvent>(type, TouchScreen(), Qt::NoModifier, QList<QEventPoint>{point});
}
#else
QTouchDevice* TouchScreen() {
    static QTouchDevice* const device = [] {
        auto* screen = new QTouchDevice;
        screen->setName(QStringLiteral("touch screen"));
        screen->setType(QTouchDevice::TouchScreen);
        screen->setCapabilities(QTouchDevice::Position | QTouchDevice::Area);
        screen->setMaximumTouchPoints(10);
        return screen;
    }();
    return device;
}

std::unique_ptr<QInputEvent> Touch(QEvent::Type type) {
    const Qt::TouchPointState state = type == QEvent::TouchBegin    ? Qt::TouchPointPressed
                                      : type == QEvent::TouchUpdate ? Qt::TouchPointMoved
                                                                    : Qt::TouchPointReleased;
    QTouchEvent::TouchPoint point(1);
    point.setState(state);
    point.setPos(QPointF(20, 20));
    point.setScreenPos(QPointF(20, 20));
    return std::make_unique<QTouchEvent>(type, TouchScreen(), Qt::NoModifier, state,
                                         QList<QTouchEvent::TouchPoint>{point});
}
#endif

// Qt built without tablet events (the Windows one here) hands a pen's input on as mouse input; the pen
// is built as Qt 6 describes it, and the Qt 5 here has no tablet events.
#if QT_CONFIG(tabletevent) && QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
const QPointingDevice* Pen() {
    static const QPointingDevice device(
        "pen", 7002, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    return &device;
}

std::unique_ptr<QInputEvent> PenEvent(QEvent::Type type) {
    const Qt::MouseButtons held = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    return std::make_unique<QTabletEvent>(type, Pen(), QPointF(20, 20), QPointF(20, 20), 0.5, 0.f, 0.f, 0.f,
                                          0., 0.f, Qt::NoModifier, Qt::LeftButton, held);
}
#endif

struct Input {
    const char* name;
    EventMaker make;
    bool startsAnAction;
};

const std::vector<Input>& Inputs() {
    static const std::vector<Input> inputs = {
        {"mouse press", [] { return Mouse(QEvent::MouseButtonPress); }, true},
        {"key press",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier); }, true},
        {"wheel",
         [] {
             return std::make_unique<QWheelEvent>(QPointF(20, 20), QPointF(20, 20), QPoint(), QPoint(0, 120),
                                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         },
         true},
        {"touch begin", [] { return Touch(QEvent::TouchBegin); }, true},
#if QT_CONFIG(tabletevent) && QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        {"pen press", [] { return PenEvent(QEvent::TabletPress); }, true},
#endif
        // What ends or follows a press passes, so that nothing stays pressed.
        {"mouse release", [] { return Mouse(QEvent::MouseButtonRelease); }, false},
        {"mouse move", [] { return Mouse(QEvent::MouseMove); }, false},
        {"key release",
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier); },
         false},
        {"touch update", [] { return Touch(QEvent::TouchUpdate); }, false},
        {"touch end", [] { return Touch(QEvent::TouchEnd); }, false},
#if QT_CONFIG(tabletevent) && QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        {"pen move", [] { return PenEvent(QEvent::TabletMove); }, false},
        {"pen release", [] { return PenEvent(QEvent::TabletRelease); }, false},
#endif
    };
    return inputs;
}

class BusyWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    }
    // Lets the event loop deliver what waits in the queues, as it does once a handler has returned.
    static void LetTheLoopRun() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // One call, the input clock reading `started` when it begins and `ended` when it returns, with
    // something done while it runs.
    void Call(
        quint32 started, quint32 ended, const std::function<void()>& during = [] {}) {
        now = started;
        windows.Begin();
        during();
        now = ended;
        windows.End();
    }
    // The cursor the user sees over a widget: an application-wide cursor covers every window.
    static Qt::CursorShape ShownOver(const QWidget* widget) {
        return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                              : widget->cursor().shape();
    }
    void Deliver(const Input& input, quint64 stamp) {
        const std::unique_ptr<QInputEvent> event = input.make();
        event->setTimestamp(stamp);
        QApplication::sendEvent(&target, event.get());
    }

    std::function<void()> cursorDelayRanOut;
    quint32 now = 0;
    BusyWindows windows{std::make_unique<ManualDelay>(cursorDelayRanOut),
                        [this] { return std::optional(now); }};
    ActionTarget target;
};

TEST_F(BusyWindowsTest, InputMadeDuringTheCallStartsNothingFromAnyDeviceAndItsEndsPass) {
    struct Stamp {
        const char* name;
        quint32 callStarted;
        quint32 callEnded;
        quint32 stamp;
        bool madeDuringTheCall;
    };
    const Stamp stamps[] = {
        {"made during the call", 1000, 2000, 1500, true},
        {"made as the call began", 1000, 2000, 1000, true},
        {"made as the call ended", 1000, 2000, 2000, true},
        {"made after the call", 1000, 2000, 2001, false},
        {"made before the call", 1000, 2000, 999, false},
        // The 32-bit counter wraps around every 49.7 days, also during a call.
        {"made during the call, before the counter wrapped", 0xFFFFFF00u, 0x100, 0xFFFFFFF0u, true},
        {"made during the call, after the counter wrapped", 0xFFFFFF00u, 0x100, 0x50, true},
        {"made after a call during which the counter wrapped", 0xFFFFFF00u, 0x100, 0x200, false},
        {"made before a call during which the counter wrapped", 0xFFFFFF00u, 0x100, 0xFFFFFE00u, false},
    };
    for (const Stamp& stamp : stamps) {
        Call(stamp.callStarted, stamp.callEnded);
        LetTheLoopRun();
        ASSERT_FALSE(windows.IsBlocking());
        for (const Input& input : Inputs()) {
            SCOPED_TRACE(std::string(input.name) + ", " + stamp.name + ", delivered after the call");
            target.received.clear();
            Deliver(input, stamp.stamp);
            const bool dropped = input.startsAnAction && stamp.madeDuringTheCall;
            EXPECT_EQ(target.received,
                      dropped ? std::vector<std::string>() : std::vector<std::string>{input.name});
        }
    }
}

TEST_F(BusyWindowsTest, WhileTheCallRunsNoInputStartsAnythingWhateverItsStamp) {
    for (const Input& input : Inputs()) {
        SCOPED_TRACE(input.name);
        target.received.clear();
        // A call that handles events (a dialog of the driver's) delivers input at once; the system stamps
        // it with the clock's time now.
        Call(1000, 2000, [&] { Deliver(input, 1500); });
        EXPECT_EQ(target.received,
                  input.startsAnAction ? std::vector<std::string>() : std::vector<std::string>{input.name});
        // Queued by the toolkit until the call is over, delivered before the windows take input again.
        target.received.clear();
        Call(3000, 4000);
        Deliver(input, 5000);
        EXPECT_EQ(target.received,
                  input.startsAnAction ? std::vector<std::string>() : std::vector<std::string>{input.name});
        LetTheLoopRun();
    }
}

TEST_F(BusyWindowsTest, TheWaitCursorCoversTheWaitingWindowsOnlyAndEachGetsItsOwnBack) {
    struct Case {
        const char* name;
        std::function<void(QWidget&)> before;
        Qt::CursorShape afterwards;
    };
    const Case cases[] = {
        {"a window with no cursor of its own", [](QWidget& window) { window.unsetCursor(); },
         Qt::ArrowCursor},
        {"a window with a cursor of its own",
         [](QWidget& window) { window.setCursor(Qt::PointingHandCursor); }, Qt::PointingHandCursor},
    };
    // The waiting window holds an edit, whose text cursor is its own.
    QLineEdit* edit = new QLineEdit(&target);
    edit->setGeometry(10, 10, 100, 24);
    edit->show();
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.before(target);
        std::vector<std::pair<std::string, Qt::CursorShape>> during;
        Call(1000, 2000, [&] {
            // A dialog that opens during the call, as the driver's own does, with an edit of its own; the
            // delay runs out while it is open.
            QDialog dialog;
            auto* dialogEdit = new QLineEdit(&dialog);
            (new QVBoxLayout(&dialog))->addWidget(dialogEdit);
            dialog.show();
            ASSERT_TRUE(cursorDelayRanOut);
            cursorDelayRanOut();
            during = {{"waiting window", ShownOver(&target)},
                      {"its edit", ShownOver(edit)},
                      {"dialog", ShownOver(&dialog)},
                      {"dialog's edit", ShownOver(dialogEdit)}};
        });
        EXPECT_EQ(during,
                  (std::vector<std::pair<std::string, Qt::CursorShape>>{{"waiting window", Qt::WaitCursor},
                                                                        {"its edit", Qt::WaitCursor},
                                                                        {"dialog", Qt::ArrowCursor},
                                                                        {"dialog's edit", Qt::IBeamCursor}}));
        LetTheLoopRun();
        EXPECT_EQ(ShownOver(&target), each.afterwards);
        EXPECT_EQ(ShownOver(edit), Qt::IBeamCursor);
    }
}

} // namespace
