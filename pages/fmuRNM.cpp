#include "pages/fmuRNM.h"

#include "ui_fmuRNM.h"

#include "driver/untDriver.h"
#include "driver/untUtils.h"
#include "platform/widgets/ButtonKeys.h"
#include "platform/widgets/DesignFonts.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/QtText.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// The register's serial number lives in table 18, field 1.
constexpr int32_t kSerialNumberTable = 18;
constexpr int32_t kSerialNumberField = 1;

// The design gives the font as Tahoma 8 pt, which is 11 pixels at 96 dots per inch.
constexpr int kFontPixels = 11;

constexpr int kRegisterNumberLimit = 10;
constexpr int kINNLimit = 12;
constexpr int kSerialNumberLimit = 20;

// A typing limit as the desktop's edit control keeps it: the operator cannot type or paste beyond it,
// but a longer text the program puts in stays whole (Qt's own limit would cut it). Typing never makes
// such a text longer: the limit follows it down at once as the operator shortens it, so the very next
// key meets it, until it is the typing limit again.
void LimitTyping(QLineEdit* edit, int limit) {
    edit->setMaxLength(limit);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, limit](const QString& text) {
        const int shorter = std::max(limit, static_cast<int>(text.size()));
        if (shorter >= edit->maxLength())
            return;
        // Setting the limit puts the text in again, which moves the caret to the end.
        const int caret = edit->cursorPosition();
        edit->setMaxLength(shorter);
        edit->setCursorPosition(caret);
    });
}

void PutText(QLineEdit* edit, const QString& text, int limit) {
    edit->setMaxLength(std::max(limit, static_cast<int>(text.size())));
    edit->setText(text);
}

} // namespace

TfmRNM::TfmRNM(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfmRNM>()) {
    ui->setupUi(this);
    setFont(DesignFont(QStringLiteral("Tahoma"), kFontPixels));
    // A fixed single border: the dialog keeps its designed size and offers only its close box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());

    LimitTyping(ui->edtKKTNumber, kRegisterNumberLimit);
    LimitTyping(ui->edtINN, kINNLimit);
    LimitTyping(ui->edtSerial, kSerialNumberLimit);

    // The RNM is only ever generated here, never typed: it shows greyed like the form behind it.
    QPalette rnmPalette = ui->edtRNM->palette();
    rnmPalette.setColor(QPalette::Base, palette().color(QPalette::Window));
    ui->edtRNM->setPalette(rnmPalette);

    // No button is the dialog's default: Enter in a field generates nothing and closes nothing. Enter
    // on a button that has the focus presses that button, as Space does.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    EnterPressesFocusedButton(this);

    ConnectGuarded(ui->btnReadSerial, &QPushButton::clicked, this, [this](bool) { btnReadSerialClick(); });
    ConnectGuarded(ui->btnOK, &QPushButton::clicked, this, [this](bool) { btnOKClick(); });
    connect(ui->btnGenerate, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfmRNM::~TfmRNM() = default;

void TfmRNM::keyPressEvent(QKeyEvent* event) {
    // No button is the dialog's cancel button: Escape would throw away an RNM just generated. Only
    // closing the window from its title bar cancels.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmRNM::SetINN(const std::u16string& inn) {
    PutText(ui->edtINN, ToQString(inn), kINNLimit);
}

std::u16string TfmRNM::RNM() const {
    return FromQString(ui->edtRNM->text());
}

void TfmRNM::btnReadSerialClick() {
    LoadedDriver();
    // A serial number longer than the field's typing limit is kept whole; the RNM uses its first 20.
    PutText(ui->edtSerial, ToQString(ReadTableStr(kSerialNumberTable, kSerialNumberField)),
            kSerialNumberLimit);
}

void TfmRNM::btnOKClick() {
    const std::u16string inn = FromQString(ui->edtINN->text());
    if (!IsINNValid(inn)) {
        MessageBoxes::Warning(ToQString(std::u16string(Strings::InvalidINN)));
        return;
    }
    ui->edtRNM->setText(
        ToQString(BuildRNM(FromQString(ui->edtKKTNumber->text()), inn, FromQString(ui->edtSerial->text()))));
}

std::u16string ShowRNMDialog(const std::u16string& inn) {
    std::u16string result;
    // Owned here alone, so it is destroyed however the call ends.
    const auto dialog = std::make_unique<TfmRNM>();
    dialog->SetINN(inn);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    if (dialog->exec() == QDialog::Accepted)
        result = dialog->RNM();
    return result;
}
