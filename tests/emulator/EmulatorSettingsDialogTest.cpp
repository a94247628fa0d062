// The settings dialog of the simulated register as the engineer uses it: what it shows, what each
// control changes on the device, the refusals it shows as warnings, the notice about a damaged state
// file, and ShowProperties opening it.

#include "RegisterFixture.h"

#include "emulator/dialog/EmulatorSettingsDialog.h"
#include "platform/widgets/QtText.h"
#include "support/gui_RecordingMessageBoxes.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

#include <cstdio>
#include <fstream>

namespace {

// The fixture ties three things together: the base fixture's register and its settable time `now`,
// the dialog working on that same device, and a recorder standing in for message boxes. A test
// acts through widgets and then reads the device or the driver, or the other way round. The
// members here are destroyed before those of the base class, the dialog first, so the dialog goes
// while the recorder still exists.
class SettingsDialog : public RegisterFixture {
public:
    // Keeps the boxes shown in `Shown` and answers confirmations from `ConfirmAnswers`. A test
    // that expects a yes must queue it before the click: FactoryResetOnlyAfterConfirmation shows
    // that with nothing queued the action is not carried out.
    RecordingMessageBoxes boxes;
    std::unique_ptr<EmulatorSettingsDialog> dialog;

    // Builds the dialog without showing it. Calling it again replaces the dialog, so widget
    // pointers taken from the former one dangle and must be looked up anew.
    void Open() { dialog = std::make_unique<EmulatorSettingsDialog>(*device); }
    // Looks a widget up by object name and type anywhere below the dialog. It uses EXPECT because
    // ASSERT needs a function returning void, so a missing widget is recorded as a failure and
    // null comes back.
    template <typename Widget> Widget* Find(const char* name) {
        auto* widget = dialog->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Looking the widget up as QAbstractButton lets one helper serve both push buttons and check
    // boxes. On a check box a click toggles, so the result depends on the state before it.
    void Click(const char* name) { QTest::mouseClick(Find<QAbstractButton>(name), Qt::LeftButton); }
    QString Text(const char* label) { return Find<QLabel>(label)->text(); }
    // The whole expected list, not one entry: comparing `boxes.Shown` with it also proves that no
    // other box came up. Where a confirmation came first, tests compare `Shown.mid(1)` instead.
    QList<ShownBox> Warning(const QString& text) { return {{"warning", "Внимание", text}}; }
};

// The window on the screen it opens on, at the scale the tests run at (QT_SCALE_FACTOR): its outer frame
// inside the screen less a taskbar (48 pixels where the screen reports none), a 31-pixel title bar added
// where the platform draws no frame; both buttons inside the window; the last of the settings reachable
// by scrolling, and no scrolling in a window that could have been taller. The frame is printed, for measuring
// the dialog on other screens and scales.
TEST_F(SettingsDialog, FitsTheScreenLessATaskbarWithBothButtonsOnIt) {
    Open();
    dialog->show();
    // The platform's frame around the window is known only once the window is up, so the
    // measurements below have to come after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QScreen* screen = dialog->screen();
    ASSERT_NE(screen, nullptr);
    // Qt gives these sizes in logical pixels, so a larger scale leaves less room: a 1920x1080
    // screen at ratio 1.5 is 1280x720, and with 48 taken off the bottom 672 remain for the frame.
    QRect usable = screen->availableGeometry();
    if (usable == screen->geometry())
        usable.setBottom(usable.bottom() - 48);
    QRect frame = dialog->frameGeometry();
    if (frame == dialog->geometry())
        frame.setTop(frame.top() - 31);
    std::printf("settings dialog: frame %dx%d, screen %dx%d (usable %dx%d) at device pixel ratio %.2f\n",
                frame.width(), frame.height(), screen->geometry().width(), screen->geometry().height(),
                usable.width(), usable.height(), dialog->devicePixelRatioF());
    EXPECT_LE(frame.width(), usable.width());
    EXPECT_LE(frame.height(), usable.height());
    for (const char* name : {"btnFactoryReset", "btnClose"}) {
        auto* button = Find<QPushButton>(name);
        EXPECT_TRUE(button->isVisible()) << name;
        // The button may sit in a nested widget, so its corner is mapped to dialog coordinates
        // before the test that its whole rectangle lies inside.
        EXPECT_TRUE(dialog->rect().contains(QRect(button->mapTo(dialog.get(), QPoint(0, 0)), button->size())))
            << name;
    }
    auto* area = Find<QScrollArea>("scrSettings");
    // No needless scrolling: a window lower than the screen allows shows all of its settings.
    if (frame.height() < usable.height() - 48) {
        // A maximum of 0 means the scroll bar has no range. The 48 pixels of slack in the
        // condition spare a window that already nearly fills the screen: with 672 usable, only a
        // frame lower than 624 must do without scrolling.
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0)
            << "the settings scroll in a window that could be taller";
    }
    auto* last = Find<QLabel>("lblStateFile");
    area->ensureWidgetVisible(last, 0, 0);
    // Mapped to the viewport after scrolling, so the position is the one on screen. QRect's bottom
    // is top + height - 1, hence the inclusive comparison: a label 20 high at 380 in a viewport of
    // 400 ends at 399, and so does the viewport.
    const QRect shown(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(shown.top() >= 0 && shown.bottom() <= area->viewport()->rect().bottom())
        << shown.y() << "+" << shown.height() << " in " << area->viewport()->height();
}

TEST_F(SettingsDialog, ShowsTheDeviceAsItIs) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Настройки симулятора ККТ");
    EXPECT_EQ(Text("lblSerialNumber"), "Заводской номер ККТ: 00107700001234");
    EXPECT_TRUE(Find<QCheckBox>("chkFNSupported")->isChecked());
    EXPECT_EQ(Text("lblShiftState"), "Смена закрыта, последняя закрытая смена: 0");
    EXPECT_EQ(Text("lblDriveState"),
              "Номер ФН: 9961000100004321, фаза: настройка, не зарегистрирован, последний документ: 0");
    EXPECT_EQ(Text("lblDriveValidity"), "Модель: ФН на 13 месяцев, срок действия начнется с регистрации");
    // The number offered is the present drive's plus one: ...4321 gives ...4322.
    EXPECT_EQ(Find<QLineEdit>("edtNewFNNumber")->text(), "9961000100004322");
    EXPECT_EQ(Find<QComboBox>("cbFNModel")->currentText(), "ФН на 13 месяцев");
    EXPECT_EQ(Find<QDateTimeEdit>("edtRegisterTime")->text(), "18.03.2025 10:15:00");
    // Nothing waits for the OFD on a fresh register, so there is no waiting time to change and
    // nothing to deliver; the three controls for that are disabled.
    EXPECT_FALSE(Find<QSpinBox>("spnOFDSilentDays")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("btnSetOFDSilentDays")->isEnabled());
    EXPECT_EQ(Find<QComboBox>("cbFault")->currentText(), "Нет, устройство исправно");
    EXPECT_EQ(Text("lblOFDState"), "Все документы подтверждены ОФД");
    EXPECT_FALSE(Find<QPushButton>("btnDeliverToOFD")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("chkOFDSilent")->isChecked());
    EXPECT_EQ(Text("lblOFDOverdue"),
              "Если самый ранний документ ждет ответа 5 дней и дольше, ФН ставит флаг "
              "предупреждения 08h (превышено время ожидания ответа ОФД); через 30 дней ФН "
              "перестает формировать фискальные документы (ошибка 60), пока ОФД не "
              "ответит.");
    EXPECT_EQ(Text("lblStateFile"), "Файл состояния: " + QString::fromStdString(StatePath().string()));
    // The dialog was not shown, so isVisible() would be false for any label. isVisibleTo() tells
    // whether the label would appear together with the dialog.
    EXPECT_FALSE(Find<QLabel>("lblNotice")->isVisibleTo(dialog.get()));
}

// Opened before anything else in this program, as it is from the Connection page before the
// Registration page was ever shown.
TEST_F(SettingsDialog, AScreenReaderNamesTheDropDownListsByWhatTheyChoose) {
    Open();
    for (const auto& [list, name] :
         {std::pair{"cbFNModel", "Модель нового ФН"}, {"cbFault", "Неисправность"}}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(Find<QComboBox>(list));
        ASSERT_NE(accessible, nullptr) << list;
        // One side is a std::string, so the texts are compared and not the pointers.
        EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), name) << list;
    }
}

TEST_F(SettingsDialog, FiscalDriveSupportIsModelParameter71) {
    Open();
    // The box starts checked, so this click switches support off. The change is then read back
    // through the driver, which shows that dialog and driver work on one state.
    Click("chkFNSupported");
    EXPECT_FALSE(device->State().fnSupported);
    driver->SetModelParamNumber(71);
    ASSERT_EQ(driver->ReadModelParamValue(), 0);
    EXPECT_EQ(driver->ModelParamValue(), OleVariant::Boolean(false));
    Click("chkFNSupported");
    EXPECT_TRUE(device->State().fnSupported);
}

TEST_F(SettingsDialog, OpensAShiftOnce) {
    ASSERT_EQ(Register().code, 0);
    Open();
    Click("btnOpenShift");
    EXPECT_TRUE(device->State().shift.open);
    // An open shift is numbered one past the last closed one: last closed 0, so this is shift 1.
    EXPECT_EQ(Text("lblShiftState"), "Смена 1 открыта");
    EXPECT_FALSE(Find<QPushButton>("btnOpenShift")->isEnabled());
    EXPECT_TRUE(boxes.Shown.isEmpty());
    // Closing through the driver succeeds only if the dialog opened a real shift on the device.
    ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
}

TEST_F(SettingsDialog, ReplacesTheDriveAndOffersTheNextNumber) {
    ASSERT_EQ(Register().code, 0);
    // A drive that is closed and owes no documents leaves without a question, which is why no box
    // is expected below and no answer is queued.
    ASSERT_EQ(driver->FNCloseFiscalMode(), 0);
    Open();
    Find<QLineEdit>("edtNewFNNumber")->setText("9961000100007777");
    Click("btnReplaceFN");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Text("lblDriveState"),
              "Номер ФН: 9961000100007777, фаза: настройка, не зарегистрирован, последний документ: 0");
    EXPECT_EQ(Find<QLineEdit>("edtNewFNNumber")->text(), "9961000100007778");
    EXPECT_EQ(Register().code, 0) << "a new drive can be registered";
}

TEST_F(SettingsDialog, NoShiftOpensBeforeRegistration) {
    Open();
    Click("btnOpenShift");
    EXPECT_EQ(boxes.Shown, Warning("Ошибка 31, ФН не зарегистрирован"));
    EXPECT_FALSE(device->State().shift.open);
    EXPECT_EQ(Text("lblShiftState"), "Смена закрыта, последняя закрытая смена: 0");
    // The refusal also uses up no document number.
    EXPECT_EQ(device->State().fiscalDrive.lastDocumentNumber, 0u);
}

TEST_F(SettingsDialog, TheOFDsRepliesConfirmEveryDocumentAndFinishAClosedDrive) {
    ASSERT_EQ(RegisterWithOFD().code, 0); // 18.03.2025 10:15
    // The closing report is made an hour after the registration report, so the 10:15 in the text
    // below can only be the registration, the earlier of the two waiting documents.
    now += 3600;
    ASSERT_EQ(driver->FNCloseFiscalMode(), 0);
    Open();
    EXPECT_EQ(Text("lblOFDState"), "Ждут ответа ОФД: 2 док., самый ранний от 18.03.2025 10:15 (адрес сервера "
                                   "ОФД не задан: документы не передаются)");
    EXPECT_EQ(Text("lblDriveState"),
              "Номер ФН: 9961000100004321, фаза: фискальный режим закрыт, ожидаются ответы "
              "ОФД, последний документ: 2");
    // The button confirms the waiting documents even though no server address is set, and it
    // updates the labels and its own state in the open dialog.
    Click("btnDeliverToOFD");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Text("lblOFDState"), "Все документы подтверждены ОФД");
    EXPECT_FALSE(Find<QPushButton>("btnDeliverToOFD")->isEnabled());
    EXPECT_EQ(Text("lblDriveState"), "Номер ФН: 9961000100004321, фаза: фискальный режим закрыт, все данные "
                                     "переданы в ОФД, последний документ: 2");
    ASSERT_EQ(driver->FNGetStatus(), 0);
    // The state is a sum of flags: 07h while the closed drive still owed documents, plus 08h once
    // its data has been handed over. FNGetStatus has to be called first to refresh the value.
    EXPECT_EQ(driver->FNLifeState(), 0x0F);
}

TEST_F(SettingsDialog, AnAutonomousRegisterSendsNothing) {
    ASSERT_EQ(Register(Valid::INN, Valid::RNM, 1, kAutonomous).code, 0);
    Open();
    EXPECT_EQ(Text("lblOFDState"), "Автономный режим: документы в ОФД не передаются");
    EXPECT_FALSE(Find<QPushButton>("btnDeliverToOFD")->isEnabled());
}

TEST_F(SettingsDialog, ARefusedReplacementIsAWarningAndChangesNothing) {
    ASSERT_EQ(Register().code, 0);
    Open();
    // setText() does not pass through the input check that typing does, so a number that is too
    // short reaches the device, which is what has to refuse it.
    Find<QLineEdit>("edtNewFNNumber")->setText("123");
    // The registered drive's fiscal mode is not closed, so a question comes before the device is
    // asked. Without this yes, the refusal under test would not be reached.
    boxes.ConfirmAnswers = {true};
    Click("btnReplaceFN");
    ASSERT_EQ(boxes.Shown.size(), 2);
    EXPECT_EQ(boxes.Shown[0].kind, "confirm");
    EXPECT_EQ(boxes.Shown.mid(1), Warning("Ошибка 37, Неверный номер ФН: нужно 16 цифр"));
    // With the shift open and a well-formed number, the second attempt is refused for the shift
    // alone.
    Click("btnOpenShift");
    boxes.Shown.clear();
    Find<QLineEdit>("edtNewFNNumber")->setText("9961000100007777");
    boxes.ConfirmAnswers = {true};
    Click("btnReplaceFN");
    EXPECT_EQ(boxes.Shown.mid(1), Warning("Ошибка 11, Смена открыта, операция невозможна"));
    EXPECT_EQ(Utf8(device->State().fiscalDrive.serialNumber), "9961000100004321");
}

TEST_F(SettingsDialog, TheNumberFieldTakesDigitsOnly) {
    Open();
    auto* number = Find<QLineEdit>("edtNewFNNumber");
    number->clear();
    // Typed key by key, unlike setText() elsewhere, so each character meets the field's input
    // check: the letter and the dash are dropped and 1234 remains.
    QTest::keyClicks(number, "12a3-4");
    EXPECT_EQ(number->text(), "1234");
}

TEST_F(SettingsDialog, TheChosenFaultAnswersEveryCallWithItsCode) {
    Open();
    auto* faults = Find<QComboBox>("cbFault");
    ASSERT_EQ(faults->count(), 3);
    EXPECT_EQ(faults->itemText(1), "Нет связи с ККТ (код 1) — отказ на любой вызов");
    EXPECT_EQ(faults->itemText(2), "Нет бумаги (код 3) — отказ на печать документов");
    // Choosing an entry takes effect at once, with no button to apply it, and a change made from
    // code counts as well.
    faults->setCurrentIndex(1);
    EXPECT_EQ(device->State().fault, SimulatedFault::NoLink);
    EXPECT_EQ(driver->GetECRStatus(), 1);
    faults->setCurrentIndex(2);
    // Only the stored fault is checked here. By the list's own text, this one refuses the printing
    // of documents, not any call as the lost link does.
    EXPECT_EQ(device->State().fault, SimulatedFault::PaperOut);
    faults->setCurrentIndex(0);
    EXPECT_EQ(driver->GetECRStatus(), 0);
}

TEST_F(SettingsDialog, FactoryResetOnlyAfterConfirmation) {
    ASSERT_EQ(Register().code, 0);
    Open();
    // No answer is queued, so the question is recorded and taken as a no; the fiscal phase checked
    // below shows that the registration survived.
    Click("btnFactoryReset");
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0].kind, "confirm");
    EXPECT_EQ(boxes.Shown[0].text,
              "Сбросить симулятор ККТ к заводскому состоянию? Регистрация, смены, фискальный "
              "накопитель и таблицы вернутся к исходным; новый ФН: ФН на 13 месяцев.");
    EXPECT_EQ(device->State().fiscalDrive.phase, FNPhase::Fiscal);

    boxes.ConfirmAnswers.push_back(true);
    Click("btnFactoryReset");
    // The whole state is compared with a factory state made for the same time, so a field the
    // reset forgot would fail the test.
    DeviceState factory = FactoryState(now);
    factory.computerTimeSeen = now; // saved with the reset
    EXPECT_EQ(device->State(), factory);
    EXPECT_EQ(Text("lblDriveState"),
              "Номер ФН: 9961000100004321, фаза: настройка, не зарегистрирован, последний документ: 0");
}

TEST_F(SettingsDialog, TheChosenModelGoesInOnReplacementAndOnFactoryReset) {
    Open();
    auto* models = Find<QComboBox>("cbFNModel");
    ASSERT_EQ(models->count(), 3);
    EXPECT_EQ(models->itemText(1), "ФН на 15 месяцев");
    EXPECT_EQ(models->itemText(2), "ФН на 36 месяцев");
    // Choosing a model changes nothing on the device by itself; it is used by the next replacement
    // or factory reset.
    models->setCurrentIndex(2);
    boxes.ConfirmAnswers = {true}; // the unregistered drive leaves
    Click("btnReplaceFN");
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0].kind, "confirm");
    EXPECT_EQ(device->State().fiscalDrive.model, FNModel::Months36);
    ASSERT_EQ(Register().code, 0);
    Open();
    EXPECT_EQ(Find<QComboBox>("cbFNModel")->currentText(), "ФН на 36 месяцев")
        << "the next drive is of the present one's model";
    // The term runs from the registration on 18.03.2025, and 36 months later is 18.03.2028. Before
    // registration the label gives no date.
    EXPECT_EQ(Text("lblDriveValidity"), "Модель: ФН на 36 месяцев, срок действия до 18.03.2028");
    // The second Open() destroyed the dialog the old pointer belonged to, so the list has to be
    // found again.
    models = Find<QComboBox>("cbFNModel");
    boxes.Shown.clear();

    models->setCurrentIndex(1);
    boxes.ConfirmAnswers.push_back(true);
    Click("btnFactoryReset");
    EXPECT_TRUE(boxes.Shown[0].text.endsWith("новый ФН: ФН на 15 месяцев."))
        << boxes.Shown[0].text.toStdString();
    DeviceState factory = FactoryState(now, FNModel::Months15);
    factory.computerTimeSeen = now;
    EXPECT_EQ(device->State(), factory);
    EXPECT_EQ(Text("lblDriveValidity"), "Модель: ФН на 15 месяцев, срок действия начнется с регистрации");
}

TEST_F(SettingsDialog, ThePresentDriveIsRefusedWithAWarning) {
    Open();
    Find<QLineEdit>("edtNewFNNumber")->setText("9961000100004321");
    // The question about the unfinished drive comes first even for the number already installed;
    // the device refuses only after the yes.
    boxes.ConfirmAnswers = {true};
    Click("btnReplaceFN");
    EXPECT_EQ(boxes.Shown.mid(1), Warning("Ошибка 57, Этот ФН уже установлен в ККТ: ФН 9961000100004321"));
}

// Before a drive that has not handed everything over leaves, the trainer is told what a real tax office
// then needs, and nothing happens unless the trainer goes ahead. Registered with the OFD (phase 03h), then
// closed with documents owed (07h).
TEST_F(SettingsDialog, ReplacingADriveNotFinishedAsksFirstAndSaysWhatTheTaxOfficeNeeds) {
    ASSERT_EQ(RegisterWithOFD().code, 0);
    Open();
    Find<QLineEdit>("edtNewFNNumber")->setText("9961000100007777");
    boxes.ConfirmAnswers = {false};
    Click("btnReplaceFN");
    // The ending shared by both questions; only the part before it depends on the state of the
    // drive.
    const QString kept =
        " Снятый ФН хранит все свои данные, его можно снова поставить в эту ККТ. Заменить ФН?";
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0].kind, "confirm");
    EXPECT_EQ(
        boxes.Shown[0].text,
        "Фискальный режим ФН 9961000100004321 не закрыт. Налоговая служба примет перерегистрацию ККТ с "
        "новым ФН или ее регистрацию на другого владельца только с отчетом о закрытии фискального режима "
        "этого ФН, а его документы — только через ОФД." +
            kept);
    EXPECT_EQ(Utf8(device->State().fiscalDrive.serialNumber), "9961000100004321") << "cancelled";

    // Closing adds a second document to the unconfirmed registration report, hence the 2 in the
    // next question.
    ASSERT_EQ(driver->FNCloseFiscalMode(), 0);
    boxes.Shown.clear();
    boxes.ConfirmAnswers = {true};
    Click("btnReplaceFN");
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(
        boxes.Shown[0].text,
        "ФН 9961000100004321 закрыт, но ОФД подтвердил не все его документы (ждут ответа: 2). Налоговая "
        "служба получает документы через ОФД: без них она не снимет ККТ с учета и не примет новый ФН. ФН "
        "должен передать их из ККТ." +
            kept);
    EXPECT_EQ(Utf8(device->State().fiscalDrive.serialNumber), "9961000100007777");
}

TEST_F(SettingsDialog, TheOFDsSilenceIsSwitchedOnAndOff) {
    // Without a server address the documents would not be sent at all, and the silence could not
    // be told from that.
    WriteText(19, 1, u"ofd.example.ru");
    ASSERT_EQ(RegisterWithOFD().code, 0);
    Open();
    Click("chkOFDSilent");
    EXPECT_TRUE(device->State().ofdSilent);
    // The time in which the OFD would normally have answered goes by, yet the document still
    // waits. That is also why it is confirmed as soon as the silence is switched off.
    now += kOFDReplySeconds;
    // A new dialog shows that the check box is filled from the device's state and not remembered
    // by the widget.
    Open();
    EXPECT_TRUE(Find<QCheckBox>("chkOFDSilent")->isChecked());
    EXPECT_EQ(Text("lblOFDState"), "Ждут ответа ОФД: 1 док., самый ранний от 18.03.2025 10:15");
    Click("chkOFDSilent");
    EXPECT_FALSE(device->State().ofdSilent);
    EXPECT_EQ(Text("lblOFDState"), "Все документы подтверждены ОФД") << "the link answered at once";
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

TEST_F(SettingsDialog, SetsTheRegistersClock) {
    ASSERT_EQ(Register().code, 0); // 18.03.2025 10:15:00
    Open();
    auto* clock = Find<QDateTimeEdit>("edtRegisterTime");
    // UTC keeps the entered hour the same whatever time zone the test machine is in. 09:00 is
    // accepted for the clock although it lies before the registration; it is the next document
    // that gets refused.
    clock->setDateTime(QDateTime(QDate(2025, 3, 18), QTime(9, 0, 0), Qt::UTC));
    Click("btnSetRegisterTime");
    EXPECT_EQ(device->RegisterTime(), ToDeviceSeconds({2025, 3, 18, 9, 0, 0}));
    Click("btnOpenShift");
    EXPECT_EQ(boxes.Shown,
              Warning("Ошибка 39, Дата и время ККТ раньше, чем у последнего документа ФН: последний "
                      "документ 18.03.2025 10:15:00, часы ККТ 18.03.2025 09:00:00"));
    boxes.Shown.clear();
    // Brings both the register's clock and the edit back to the computer's time, so the shift can
    // open in the same second as the last document.
    Click("btnComputerTime");
    EXPECT_EQ(clock->text(), "18.03.2025 10:15:00");
    Click("btnOpenShift");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_TRUE(device->State().shift.open);

    // With the shift open the clock stays as it is.
    clock->setDateTime(QDateTime(QDate(2025, 3, 19), QTime(12, 0, 0), Qt::UTC));
    Click("btnSetRegisterTime");
    EXPECT_EQ(boxes.Shown, Warning("Ошибка 11, Смена открыта, операция невозможна: часы ККТ ставятся только "
                                   "при закрытой смене"));
    // After a refusal the edit returns to the register's actual time instead of keeping the
    // rejected entry.
    EXPECT_EQ(clock->text(), "18.03.2025 10:15:00");
}

// The edit offers what the register takes: a century either way of the computer's time.
TEST_F(SettingsDialog, TheClockEditSpansACenturyOfTheComputersTime) {
    Open();
    auto* clock = Find<QDateTimeEdit>("edtRegisterTime");
    // The limits are 36600 days from 18.03.2025. Going back, 36525 days reach 18.03.1925 and 75
    // more reach 2 January; going forward, 36524 reach 18.03.2125 and 76 more reach 2 June.
    EXPECT_EQ(clock->minimumDateTime().date(), QDate(1925, 1, 2));
    EXPECT_EQ(clock->maximumDateTime().date(), QDate(2125, 6, 2));
}

// However far the register's clock was moved, the edit still spans the century around the computer's
// time, 18.03.2025 10:15:00 UTC (36600 days either way), and the register takes both of its ends.
const CivilTime kFarClocks[] = {
    {2110, 1, 1, 0, 0, 0},   // 85 years ahead
    {1940, 7, 1, 12, 0, 0},  // 85 years behind
    {2125, 6, 2, 10, 15, 0}, // the latest time the register takes
    {1925, 1, 2, 10, 15, 0}, // the earliest
};

QDateTime Utc(const CivilTime& t) {
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
}

TEST_F(SettingsDialog, TheClockEditKeepsTheComputersCenturyWhenTheRegistersClockIsFarOff) {
    const CivilTime earliest{1925, 1, 2, 10, 15, 0};
    const CivilTime latest{2125, 6, 2, 10, 15, 0};
    for (const CivilTime& far : kFarClocks) {
        SCOPED_TRACE(ToIsoText(ToDeviceSeconds(far)));
        ASSERT_EQ(Settings(device->SetRegisterTime(ToDeviceSeconds(far))).code, 0);
        Open();
        auto* clock = Find<QDateTimeEdit>("edtRegisterTime");
        EXPECT_EQ(clock->dateTime(), Utc(far));
        EXPECT_EQ(clock->minimumDateTime(), Utc(earliest));
        EXPECT_EQ(clock->maximumDateTime(), Utc(latest));
        // The latest end comes first, so the next step jumps back the full span. Were the range
        // centred on the register's clock, setting 2125 would shift it and 1925 could no longer be
        // entered.
        for (const CivilTime& end : {latest, earliest}) {
            clock->setDateTime(Utc(end));
            Click("btnSetRegisterTime");
            EXPECT_TRUE(boxes.Shown.isEmpty());
            EXPECT_EQ(ToIsoText(device->RegisterTime()), ToIsoText(ToDeviceSeconds(end)));
            EXPECT_EQ(clock->minimumDateTime(), Utc(earliest));
            EXPECT_EQ(clock->maximumDateTime(), Utc(latest));
        }
        boxes.Shown.clear();
    }
}

TEST_F(SettingsDialog, ShowsTheWaitingDocumentsAndAgesThem) {
    ASSERT_EQ(RegisterWithOFD().code, 0); // 18.03.2025 10:15
    // Confirms the registration report, so that only the documents of the later shift are left
    // waiting.
    ASSERT_EQ(device->DeliverToOFD().Number(), 0);
    AdvanceDays(40);
    ASSERT_EQ(device->OpenShift().Number(), 0); // 27.04.2025 10:15
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    now += 2 * kSecondsPerDay;
    Open();
    auto* days = Find<QSpinBox>("spnOFDSilentDays");
    EXPECT_EQ(days->accessibleName(), "ОФД не отвечает, дней");
    EXPECT_TRUE(days->isEnabled());
    // The waiting time is counted from the earliest unconfirmed document: 27.04.2025 to 29.04.2025
    // is 2 days.
    EXPECT_EQ(days->value(), 2);
    const QString noServer = " (адрес сервера ОФД не задан: документы не передаются)";
    EXPECT_EQ(Text("lblOFDState"), "Ждут ответа ОФД: 2 док., самый ранний от 27.04.2025 10:15" + noServer);
    // Moves the waiting documents back and leaves the clock alone: 31 days before 29.04.2025 is
    // 29.03.2025, still later than the registration of 18.03.2025.
    days->setValue(31);
    Click("btnSetOFDSilentDays");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Text("lblOFDState"), "Ждут ответа ОФД: 2 док., самый ранний от 29.03.2025 10:15" + noServer);
    EXPECT_EQ(days->value(), 31);
    // 31 days is past the 30 after which the drive makes no more documents, so opening a shift,
    // which makes one, is refused.
    Click("btnOpenShift");
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_TRUE(boxes.Shown[0].text.startsWith("Ошибка 60, ФН заблокирован"))
        << boxes.Shown[0].text.toStdString();
    Click("btnDeliverToOFD");
    EXPECT_FALSE(days->isEnabled());
    EXPECT_EQ(days->value(), 0);
}

TEST_F(SettingsDialog, TellsTheUserAboutADamagedStateFile) {
    // The register is stopped before its file is overwritten and started afterwards, so the
    // damaged text is what it loads.
    Stop();
    std::ofstream(StatePath(), std::ios::binary) << "испорчено";
    Start();
    Open();
    auto* notice = Find<QLabel>("lblNotice");
    EXPECT_TRUE(notice->isVisibleTo(dialog.get()));
    EXPECT_EQ(notice->text(), ToQString(device->StateFileNotice()));
    EXPECT_TRUE(notice->text().contains("emulator-state.damaged-1.json"));
}

// The program's own register is made without a report function: the notice goes to the hook the GUI
// installed, a warning box at the first call, once.
TEST_F(SettingsDialog, ADamagedStateFileIsToldInAWarningBoxAtTheFirstUse) {
    ScopedDialogHook removedAtTheEnd({});
    InstallEmulatorSettingsDialog();
    Stop();
    // This is well-formed JSON with a number where the serial number's text belongs, so it is the
    // check of the contents that fails and not the parsing.
    std::ofstream(StatePath(), std::ios::binary) << "{\"format\": 2, \"serialNumber\": 7}";
    EmulatorOptions options = Options();
    options.report = nullptr;
    driver = std::make_unique<TQuorvel>(std::make_unique<SimulatedRegister>(options));
    EXPECT_TRUE(boxes.Shown.isEmpty()) << "nothing while the program starts";

    EXPECT_EQ(driver->GetDeviceMetrics(), 0);
    // The second call must add no box: the count of one below covers both calls.
    EXPECT_EQ(driver->GetECRStatus(), 0);
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0].kind, "warning");
    EXPECT_EQ(boxes.Shown[0].title, "Внимание");
    const QString expected =
        QStringLiteral(
            "Файл состояния симулятора ККТ не прочитан: %1. Файл сохранен под именем %2. Симулятор "
            "ККТ начинает работу с заводского состояния: регистрации, смен и настроек ОФД в нем нет."
            "\n\nПодробности: содержимое повреждено: ")
            .arg(QString::fromStdString(StatePath().string()),
                 QString::fromStdString((folder.Path() / "emulator-state.damaged-1.json").string()));
    // Only the beginning is compared, because the detail about what was wrong with the contents
    // follows it.
    EXPECT_TRUE(boxes.Shown[0].text.startsWith(expected)) << boxes.Shown[0].text.toStdString();
}

TEST_F(SettingsDialog, ShowPropertiesOpensItModally) {
    ScopedDialogHook removedAtTheEnd({});
    InstallEmulatorSettingsDialog();
    QString seen;
    // ShowProperties does not return while the dialog is open, so the steps inside it are queued
    // beforehand and run from the dialog's own event loop. They must end by closing it, or the
    // test would hang.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* shown = qobject_cast<EmulatorSettingsDialog*>(modal)) {
            seen = shown->windowTitle();
            shown->findChild<QPushButton*>("btnOpenShift")->click();
            shown->findChild<QPushButton*>("btnClose")->click();
        } else if (modal) {
            modal->close(); // whatever opened instead must not leave the test waiting
        }
    });
    // Runs before the queued steps do, and the shift they open needs a registered drive.
    ASSERT_EQ(Register().code, 0);
    EXPECT_EQ(driver->ShowProperties(), 0);
    // `seen` is filled only when the modal window really was the settings dialog, so this also
    // rules out the branch that closes some other window.
    EXPECT_EQ(seen, "Настройки симулятора ККТ");
    EXPECT_TRUE(device->State().shift.open);
}

} // namespace
