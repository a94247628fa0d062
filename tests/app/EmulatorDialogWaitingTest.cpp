// The simulated register's settings dialog opens inside its ShowProperties call, while the main window
// waits on that call: the dialog, a window of its own, takes clicks as usual.

#include "app/DefaultBackend.h"
#include "app/DriverCallWaiting.h"
#include "app/fmuMain.h"
#include "driver/untDriver.h"
#include "emulator/dialog/EmulatorSettingsDialog.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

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
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* shown = qobject_cast<EmulatorSettingsDialog*>(modal);
        if (!shown) {
            if (modal)
                modal->close(); // whatever opened instead must not leave the test waiting
            return;
        }
        seen = shown->windowTitle();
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
    EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
    FreeDriver();
}

} // namespace
