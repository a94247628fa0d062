// The simulated register's settings dialog opens inside its ShowProperties call, while the main window
// waits on that call: the dialog, a window of its own, takes clicks and typing as usual and keeps its own
// cursors once the main window shows the wait cursor; closed, the main window gets its cursor back.

#include "app/DefaultBackend.h"
#include "app/DriverCallWaiting.h"
#include "app/fmuMain.h"
#include "driver/untDriver.h"
#include "emulator/dialog/EmulatorSettingsDialog.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The cursor the user sees over a widget: an application-wide cursor covers every window.
Qt::CursorShape ShownOver(const QWidget* widget) {
    return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape()
                                          : widget->cursor().shape();
}

TEST(EmulatorDialogWaiting, TheSettingsDialogTakesClicksWhileTheMainWindowWaits) {
    RecordingMessageBoxes boxes;
    DriverCallWaiting waiting;
    SetDriverBackendFactory(CreateDefaultBackend);
    InstallEmulatorSettingsDialog();
    TfmMain window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QString seen = "<no dialog>";
    bool mainWindowWaited = false;
    bool closedByClick = false;
    bool mainWindowShowedWait = false;
    std::vector<std::pair<std::string, Qt::CursorShape>> cursorsInTheDialog;
    QString typed;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* shown = qobject_cast<EmulatorSettingsDialog*>(modal);
        if (!shown) {
            if (modal)
                modal->close(); // whatever opened instead must not leave the test waiting
            return;
        }
        seen = shown->windowTitle();
        // The engineer works in the dialog for minutes: the main window's wait cursor shows meanwhile.
        mainWindowShowedWait = QTest::qWaitFor([&] { return ShownOver(&window) == Qt::WaitCursor; }, 10000);
        auto* newNumber = shown->findChild<QLineEdit*>("edtNewFNNumber");
        cursorsInTheDialog = {{"dialog", ShownOver(shown)}, {"new drive number", ShownOver(newNumber)}};
        // The dialog suggests a number; the engineer types over it.
        QTest::keyClick(newNumber, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(newNumber, "9999078900001234");
        typed = newNumber->text();
        // The main window is busy with the call that opened the dialog.
        QTest::mouseClick(window.findChild<QPushButton*>("btnCloseSession"), Qt::LeftButton);
        mainWindowWaited = boxes.Shown.isEmpty();
        QTest::mouseClick(shown->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
        closedByClick = !shown->isVisible();
        if (!closedByClick)
            shown->hide(); // a dialog that took no click must not leave the test waiting
    });
    QTest::mouseClick(window.findChild<QPushButton*>("btnSettings"), Qt::LeftButton);

    EXPECT_EQ(seen, "Настройки симулятора ККТ");
    EXPECT_TRUE(mainWindowWaited) << boxes.Shown.value(0).text.toStdString();
    EXPECT_TRUE(closedByClick);
    EXPECT_TRUE(mainWindowShowedWait);
    EXPECT_EQ(cursorsInTheDialog, (std::vector<std::pair<std::string, Qt::CursorShape>>{
                                      {"dialog", Qt::ArrowCursor}, {"new drive number", Qt::IBeamCursor}}));
    EXPECT_EQ(typed, "9999078900001234");
    // The call is over: the main window has its own cursor back.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(ShownOver(&window), Qt::ArrowCursor);
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
    FreeDriver();
}

} // namespace
