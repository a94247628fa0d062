/*
 * Shows the state of a simulated cash register and passes the trainer's changes on to it. The
 * constructor fills the fixed lists, connects the controls and calls Refresh, which copies the
 * device state into them. A handler gives its value to EmulatorSettings and the returned Outcome
 * to ShowOutcome, which warns of a refusal, refreshes and refits the height. The dialog keeps no
 * copy of the device state, only a reference to the settings object, which must therefore outlive
 * it. The free functions turn device values into Russian texts and convert between device seconds
 * and the date edit.
 */
#include "emulator/dialog/EmulatorSettingsDialog.h"

#include "ui_EmulatorSettingsDialog.h"

#include "emulator/EmulatorSettings.h"
#include "platform/widgets/ComboBoxAccessibility.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/QtText.h"

#include <QApplication>
#include <QDateTime>
#include <QLayout>

#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// The faults in the order of the list; the texts carry the code the register will answer with.
constexpr SimulatedFault kFaults[] = {SimulatedFault::None, SimulatedFault::NoLink, SimulatedFault::PaperOut};

QString FaultText(SimulatedFault fault) {
    switch (fault) {
    case SimulatedFault::None:
        return QStringLiteral("Нет, устройство исправно");
    case SimulatedFault::NoLink:
        return QStringLiteral("%1 (код %2) — отказ на любой вызов")
            .arg(ToQString(DescribeResultCode(ResultCode::NoLink)))
            .arg(static_cast<int>(ResultCode::NoLink));
    case SimulatedFault::PaperOut:
        return QStringLiteral("%1 (код %2) — отказ на печать документов")
            .arg(ToQString(DescribeResultCode(ResultCode::PaperOut)))
            .arg(static_cast<int>(ResultCode::PaperOut));
    }
    // Reached only by a value outside the listed cases. The switch has no default, so a compiler
    // that checks enum switches can point out a newly added fault without a text.
    return {};
}

QString PhaseText(FNPhase phase) {
    switch (phase) {
    case FNPhase::Setup:
        return QStringLiteral("настройка, не зарегистрирован");
    case FNPhase::Fiscal:
        return QStringLiteral("фискальный режим");
    case FNPhase::ClosedAwaitingOFD:
        return QStringLiteral("фискальный режим закрыт, ожидаются ответы ОФД");
    case FNPhase::Closed:
        return QStringLiteral("фискальный режим закрыт, все данные переданы в ОФД");
    }
    return {};
}

// The state stores the number of the last closed shift, so an open shift is one higher: with
// lastClosedNumber 4 the text names shift 5 when open, and 4 as the last closed one otherwise.
QString ShiftText(const ShiftState& shift) {
    if (shift.open)
        return QStringLiteral("Смена %1 открыта").arg(shift.lastClosedNumber + 1);
    return QStringLiteral("Смена закрыта, последняя закрытая смена: %1").arg(shift.lastClosedNumber);
}

// Each part is padded with zeros to a fixed width, so 7 March 2025, 9:05 gives 07.03.2025 09:05.
// The seconds are dropped.
QString MomentText(DeviceSeconds seconds) {
    const CivilTime t = ToCivilTime(seconds);
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(t.day, 2, 10, QLatin1Char('0'))
        .arg(t.month, 2, 10, QLatin1Char('0'))
        .arg(t.year, 4, 10, QLatin1Char('0'))
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'));
}

// The enumerator's own numeric value is printed as the number of months, so the value of any model
// added to FNModel has to be its term in months.
QString ModelText(FNModel model) {
    return QStringLiteral("ФН на %1 месяцев").arg(static_cast<int>(model));
}

// What the trainer is told before a drive not yet finished with leaves the register: what a real tax
// office then needs from it. Empty for a drive that has handed over everything.
QString ReplacementQuestion(const FiscalDriveState& drive) {
    const QString number = ToQString(drive.serialNumber);
    const QString kept = QStringLiteral(
        " Снятый ФН хранит все свои данные, его можно снова поставить в эту ККТ. Заменить ФН?");
    switch (drive.phase) {
    case FNPhase::Setup:
        return QStringLiteral("ФН %1 не зарегистрирован: налоговой службе он не нужен.").arg(number) + kept;
    case FNPhase::Fiscal:
        return QStringLiteral("Фискальный режим ФН %1 не закрыт. Налоговая служба примет перерегистрацию "
                              "ККТ с новым ФН или ее регистрацию на другого владельца только с отчетом о "
                              "закрытии фискального режима этого ФН, а его документы — только через ОФД.")
                   .arg(number) +
               kept;
    case FNPhase::ClosedAwaitingOFD:
        return QStringLiteral("ФН %1 закрыт, но ОФД подтвердил не все его документы (ждут ответа: %2). "
                              "Налоговая служба получает документы через ОФД: без них она не снимет ККТ с "
                              "учета и не примет новый ФН. ФН должен передать их из ККТ.")
                   .arg(number)
                   .arg(drive.unconfirmedDocuments) +
               kept;
    // The empty text returned below tells btnReplaceFNClick to replace the drive without asking.
    case FNPhase::Closed:
        break;
    }
    return {};
}

QString DateText(DeviceSeconds seconds) {
    const CivilTime t = ToCivilTime(seconds);
    return QStringLiteral("%1.%2.%3")
        .arg(t.day, 2, 10, QLatin1Char('0'))
        .arg(t.month, 2, 10, QLatin1Char('0'))
        .arg(t.year, 4, 10, QLatin1Char('0'));
}

// The edit shows the register's civil time as it is; UTC as the edit's time spec keeps the computer's
// summer time rules from skipping or doubling an hour of it.
QDateTime ToQDateTime(DeviceSeconds seconds) {
    const CivilTime t = ToCivilTime(seconds);
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second), Qt::UTC);
}

// Reads the calendar fields as displayed instead of counting seconds from an epoch, so the result
// is the exact reverse of ToQDateTime and no time zone shift can enter.
DeviceSeconds FromQDateTime(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    return ToDeviceSeconds({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()});
}

QString OFDText(const DeviceState& state) {
    const FiscalDriveState& drive = state.fiscalDrive;
    // Waiting documents are tested first: while there are some they are reported even if the last
    // registration was for autonomous work.
    if (drive.unconfirmedDocuments > 0)
        return QStringLiteral("Ждут ответа ОФД: %1 док., самый ранний от %2%3")
            .arg(drive.unconfirmedDocuments)
            .arg(MomentText(drive.oldestUnconfirmed.value_or(0)))
            .arg(state.tables.ofdServer.empty()
                     ? QStringLiteral(" (адрес сервера ОФД не задан: документы не передаются)")
                     : QString());
    // A drive may have no registration yet, so the optional is tested before its work mode. The
    // mode is a set of bits, and other bits may be set beside the autonomous one.
    if (drive.lastRegistration && (drive.lastRegistration->workMode & WorkModeBits::Autonomous))
        return QStringLiteral("Автономный режим: документы в ОФД не передаются");
    return QStringLiteral("Все документы подтверждены ОФД");
}

} // namespace

EmulatorSettingsDialog::EmulatorSettingsDialog(EmulatorSettings& settings, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::EmulatorSettingsDialog>()), FSettings(settings) {
    // Before the drop-down lists exist, so a screen reader hears them by their names. The Registration
    // page installs it too, but it is built only when first shown, maybe after this dialog.
    InstallComboBoxAccessibility();
    ui->setupUi(this);
    // Items go in by the order of kFaults, so a list index is also an index into that array;
    // cbFaultChange and Refresh rely on it. The first addItem also changes the current index from
    // -1 to 0, which does no harm here because the signal is connected further down.
    for (SimulatedFault fault : kFaults)
        ui->cbFault->addItem(FaultText(fault));
    for (FNModel model : kFNModels)
        ui->cbFNModel->addItem(ModelText(model));
    // The next drive is of the present drive's model until the trainer chooses another.
    for (int i = 0; i < static_cast<int>(std::size(kFNModels)); ++i)
        if (kFNModels[i] == FSettings.State().fiscalDrive.model)
            ui->cbFNModel->setCurrentIndex(i);
    ui->cbFNModel->setAccessibleName(QStringLiteral("Модель нового ФН"));
    ui->edtRegisterTime->setAccessibleName(QStringLiteral("Дата и время ККТ"));
    // Refresh clamps the value it computes to this same range.
    ui->spnOFDSilentDays->setRange(0, kMaxOFDSilentDays);
    ui->spnOFDSilentDays->setAccessibleName(QStringLiteral("ОФД не отвечает, дней"));
    // The pattern admits digits only and at most 16 of them, but also fewer or none, so a short
    // number still reaches ReplaceFiscalDrive as typed. The line edit does not take ownership of a
    // validator; having the edit as its parent is what gets it deleted.
    ui->edtNewFNNumber->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,16}")), ui->edtNewFNNumber));
    ui->cbFault->setAccessibleName(QStringLiteral("Неисправность"));
    ui->edtNewFNNumber->setAccessibleName(QStringLiteral("Номер нового ФН"));

    const std::u16string notice = FSettings.StateFileNotice();
    ui->lblNotice->setText(ToQString(notice));
    // A hidden label takes no room in the layout, so without a notice no gap is left.
    ui->lblNotice->setVisible(!notice.empty());
    // The limits and the error code come from the constants, so the explanation follows them when
    // they change.
    ui->lblOFDOverdue->setText(
        QStringLiteral(
            "Если самый ранний документ ждет ответа %1 дней и дольше, ФН ставит флаг предупреждения "
            "08h (превышено время ожидания ответа ОФД); через %2 дней ФН перестает формировать фискальные "
            "документы (ошибка %3), пока ОФД не ответит.")
            .arg(kOFDReplyOverdueDays)
            .arg(kOFDBlockDays)
            .arg(static_cast<int>(ResultCode::OFDConfirmationOverdue)));
    ui->lblStateFile->setText(QStringLiteral("Файл состояния: %1").arg(ToQString(FSettings.StateFilePath())));

    // The check boxes use clicked, which setChecked does not emit, and not toggled. Refresh can
    // therefore set them without starting their handlers; with toggled it would need to block
    // their signals as well.
    ConnectGuarded(ui->chkFNSupported, &QCheckBox::clicked, this,
                   [this](bool checked) { chkFNSupportedClick(checked); });
    ConnectGuarded(ui->btnSetRegisterTime, &QPushButton::clicked, this,
                   [this](bool) { btnSetRegisterTimeClick(); });
    ConnectGuarded(ui->btnComputerTime, &QPushButton::clicked, this,
                   [this](bool) { btnComputerTimeClick(); });
    ConnectGuarded(ui->btnOpenShift, &QPushButton::clicked, this, [this](bool) { btnOpenShiftClick(); });
    ConnectGuarded(ui->btnSetOFDSilentDays, &QPushButton::clicked, this,
                   [this](bool) { btnSetOFDSilentDaysClick(); });
    ConnectGuarded(ui->chkOFDSilent, &QCheckBox::clicked, this,
                   [this](bool checked) { chkOFDSilentClick(checked); });
    ConnectGuarded(ui->btnReplaceFN, &QPushButton::clicked, this, [this](bool) { btnReplaceFNClick(); });
    ConnectGuarded(ui->btnDeliverToOFD, &QPushButton::clicked, this,
                   [this](bool) { btnDeliverToOFDClick(); });
    // Unlike clicked, currentIndexChanged also fires when code changes the selection, which is why
    // Refresh blocks this control's signals. It is connected only after the list is filled, so
    // filling it does not set a fault on the device.
    ConnectGuarded(ui->cbFault, qOverload<int>(&QComboBox::currentIndexChanged), this,
                   [this](int index) { cbFaultChange(index); });
    ConnectGuarded(ui->btnFactoryReset, &QPushButton::clicked, this,
                   [this](bool) { btnFactoryResetClick(); });
    connect(ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The labels must have their texts before the height is measured, so Refresh comes first.
    Refresh();
    FitHeight();
}

void EmulatorSettingsDialog::FitHeight() {
    // The wrapped labels decide the height, and a plain adjustSize() measures them unwrapped: ask the
    // layout for the height at the dialog's width instead.
    layout()->activate();
    // The width is computed afresh from the hints, so a size the user dragged the window to is
    // replaced after each outcome.
    const int width = std::max(minimumWidth(), sizeHint().width());
    resize(width, std::max(layout()->totalHeightForWidth(width), sizeHint().height()));
}

// Defined here because the header only declares Ui::EmulatorSettingsDialog, and unique_ptr needs
// the complete type to delete it.
EmulatorSettingsDialog::~EmulatorSettingsDialog() = default;

void EmulatorSettingsDialog::Refresh() {
    const DeviceState& state = FSettings.State();
    // Stays in force until the function returns, covering setCurrentIndex at its end. Without it,
    // a changed selection would run cbFaultChange, which sets the fault on the device again and
    // calls Refresh from within Refresh.
    const QSignalBlocker blockFault(ui->cbFault);
    ui->lblSerialNumber->setText(
        QStringLiteral("Заводской номер ККТ: %1").arg(ToQString(state.serialNumber)));
    ui->chkFNSupported->setChecked(state.fnSupported);
    // The register's clock goes as far from the computer's as the register allows, and no further.
    const DeviceSeconds computerTime = FSettings.RegisterTime() - state.clockOffset;
    // Register time less its offset is the computer's time: a register at 15:00 with an offset of
    // one hour means 14:00, and the range extends kMaxClockOffset to both sides of that. The range
    // has to be set before the value, because the edit keeps its value within the range in force
    // and an old range could alter the new time.
    ui->edtRegisterTime->setDateTimeRange(ToQDateTime(computerTime - kMaxClockOffset),
                                          ToQDateTime(computerTime + kMaxClockOffset));
    ui->edtRegisterTime->setDateTime(ToQDateTime(FSettings.RegisterTime()));
    ui->lblShiftState->setText(ShiftText(state.shift));
    ui->btnOpenShift->setEnabled(!state.shift.open);
    ui->lblDriveState->setText(
        QStringLiteral("Номер ФН: %1, фаза: %2, последний документ: %3")
            .arg(ToQString(state.fiscalDrive.serialNumber), PhaseText(state.fiscalDrive.phase))
            .arg(state.fiscalDrive.lastDocumentNumber));
    // The validity date is shown only once the drive has left the setup phase, as its term starts
    // with the registration.
    ui->lblDriveValidity->setText(
        state.fiscalDrive.phase == FNPhase::Setup
            ? QStringLiteral("Модель: %1, срок действия начнется с регистрации")
                  .arg(ModelText(state.fiscalDrive.model))
            : QStringLiteral("Модель: %1, срок действия до %2")
                  .arg(ModelText(state.fiscalDrive.model), DateText(state.fiscalDrive.validUntil)));
    // Every refresh puts the suggested number in place of whatever was typed, so a handler must
    // read this field before it calls ShowOutcome.
    ui->edtNewFNNumber->setText(ToQString(FSettings.SuggestedFNNumber()));
    ui->lblOFDState->setText(OFDText(state));
    ui->chkOFDSilent->setChecked(state.ofdSilent);
    const bool waiting = state.fiscalDrive.unconfirmedDocuments > 0;
    ui->btnDeliverToOFD->setEnabled(waiting);
    // Whole days only: a document waiting for two days and five hours gives 2. With nothing
    // waiting there is no moment to count from, so the result is 0.
    const int64_t silentDays =
        waiting
            ? (FSettings.RegisterTime() - state.fiscalDrive.oldestUnconfirmed.value_or(0)) / kSecondsPerDay
            : 0;
    // The clamp works on 64 bits before the cast to int, so a very long wait cannot overflow. It
    // also turns a negative count, from a register clock set back before the document, into 0.
    ui->spnOFDSilentDays->setValue(static_cast<int>(std::clamp<int64_t>(silentDays, 0, kMaxOFDSilentDays)));
    ui->spnOFDSilentDays->setEnabled(waiting);
    ui->btnSetOFDSilentDays->setEnabled(waiting);
    for (int i = 0; i < static_cast<int>(std::size(kFaults)); ++i)
        if (kFaults[i] == state.fault)
            ui->cbFault->setCurrentIndex(i);
}

// The refresh runs after a refusal too, and is needed there: a click has already switched the
// check box, and only Refresh sets it back to what the device holds.
void EmulatorSettingsDialog::ShowOutcome(const Outcome& outcome) {
    if (!outcome.Ok())
        MessageBoxes::Warning(
            QStringLiteral("Ошибка %1, %2").arg(outcome.Number()).arg(ToQString(outcome.Description())));
    Refresh();
    // A longer phase text may take another line.
    FitHeight();
}

void EmulatorSettingsDialog::chkFNSupportedClick(bool checked) {
    ShowOutcome(FSettings.SetFNSupported(checked));
}

void EmulatorSettingsDialog::btnSetRegisterTimeClick() {
    ShowOutcome(FSettings.SetRegisterTime(FromQDateTime(ui->edtRegisterTime->dateTime())));
}

void EmulatorSettingsDialog::btnComputerTimeClick() {
    ShowOutcome(FSettings.SetRegisterTimeToComputer());
}

void EmulatorSettingsDialog::btnSetOFDSilentDaysClick() {
    ShowOutcome(FSettings.SetOFDSilentDays(ui->spnOFDSilentDays->value()));
}

void EmulatorSettingsDialog::chkOFDSilentClick(bool checked) {
    ShowOutcome(FSettings.SetOFDSilent(checked));
}

void EmulatorSettingsDialog::btnOpenShiftClick() {
    ShowOutcome(FSettings.OpenShift());
}

void EmulatorSettingsDialog::btnReplaceFNClick() {
    // The question depends on the phase of the drive now installed. Declining leaves before
    // ShowOutcome, so the device is unchanged and the number typed stays in the field.
    const QString question = ReplacementQuestion(FSettings.State().fiscalDrive);
    if (!question.isEmpty() && !MessageBoxes::Confirm(question))
        return;
    // The number and the model are read as arguments before ShowOutcome refreshes, which would
    // otherwise overwrite the typed number.
    ShowOutcome(FSettings.ReplaceFiscalDrive(FromQString(ui->edtNewFNNumber->text()), ChosenModel()));
}

void EmulatorSettingsDialog::btnDeliverToOFDClick() {
    ShowOutcome(FSettings.DeliverToOFD());
}

void EmulatorSettingsDialog::cbFaultChange(int index) {
    // A combo box reports index -1 when nothing is selected, and that must not be used to index
    // kFaults.
    if (index >= 0 && index < static_cast<int>(std::size(kFaults)))
        ShowOutcome(FSettings.SetFault(kFaults[index]));
}

void EmulatorSettingsDialog::btnFactoryResetClick() {
    if (!MessageBoxes::Confirm(
            QStringLiteral("Сбросить симулятор ККТ к заводскому состоянию? Регистрация, смены, "
                           "фискальный накопитель и таблицы вернутся к исходным; новый ФН: %1.")
                .arg(ModelText(ChosenModel()))))
        return;
    // Refresh does not touch the model list, so the model chosen for this reset stays selected for
    // the next drive.
    ShowOutcome(FSettings.ResetToFactory(ChosenModel()));
}

// The list was filled in the order of kFNModels, so its index selects the model directly; with no
// selection (-1) the default model is used.
FNModel EmulatorSettingsDialog::ChosenModel() const {
    const int index = ui->cbFNModel->currentIndex();
    return index >= 0 && index < static_cast<int>(std::size(kFNModels)) ? kFNModels[index] : kDefaultFNModel;
}

void InstallEmulatorSettingsDialog() {
    SetEmulatorSettingsDialogHook([](EmulatorSettings& settings) {
        // The driver's dialog has no owner window of its own; it is centred over the window in front.
        EmulatorSettingsDialog dialog(settings, QApplication::activeWindow());
        // Blocks until the dialog is closed, so the dialog on the stack, with its reference to
        // settings, is gone before the hook returns.
        dialog.exec();
    });
    SetEmulatorNoticeHook([](const std::u16string& notice) { MessageBoxes::Warning(ToQString(notice)); });
}
