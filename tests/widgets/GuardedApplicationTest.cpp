// The program's application object: an error escaping a handler that the system's dispatch reached (a
// mouse click through the window, a queued call, a timer) is shown in the default error display, and the
// program goes on with its window usable. Its own entry point, since the shared one makes a plain
// QApplication.

#include "platform/widgets/GuardedApplication.h"
#include "QtPrinters.h"
#include "platform/runtime/Exception.h"
#include "platform/widgets/QtCompat.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QString kTitle = QStringLiteral("test_guarded_application");

ShownBox ErrorBox(const QString& text) {
    return {QStringLiteral("error"), kTitle, text};
}

// A widget whose handler for a mouse press fails the first time, as a driver call in a button's handler
// fails when the register does not answer.
class FailingOnceWidget : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override {
        ++presses;
        if (presses == 1)
            throw Exception(u"Ошибка -1, Нет связи");
    }
};

TEST(GuardedApplication, AnErrorInAClickedWidgetsHandlerIsShownAndTheWidgetStaysUsable) {
    RecordingMessageBoxes boxes;
    FailingOnceWidget widget;
    widget.resize(100, 40);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::mouseClick(&widget, Qt::LeftButton);
    ASSERT_EQ(boxes.Shown, QList<ShownBox>{ErrorBox(QStringLiteral("Ошибка -1, Нет связи."))});
    QTest::mouseClick(&widget, Qt::LeftButton);
    EXPECT_EQ(widget.presses, 2);
    EXPECT_EQ(boxes.Shown.size(), 1);
}

TEST(GuardedApplication, ErrorsOfQueuedCallsAndTimersAreShownAndTheLoopGoesOn) {
    RecordingMessageBoxes boxes;
    QObject context;
    bool after = false;
    QMetaObject::invokeMethod(
        &context, [] { throw EConvertError(u"'x' is not a valid integer value"); }, Qt::QueuedConnection);
    QTimer::singleShot(0, &context, [] { throw 42; });
    QTimer::singleShot(0, &context, [&] { after = true; });
    QTRY_VERIFY(after);
    EXPECT_EQ(boxes.Shown, (QList<ShownBox>{ErrorBox(QStringLiteral("'x' is not a valid integer value.")),
                                            ErrorBox(QStringLiteral("Неизвестная ошибка."))}));
}

} // namespace

int main(int argc, char** argv) {
#if !defined(Q_OS_WIN)
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    PrepareHighDpiScaling();
    GuardedApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
