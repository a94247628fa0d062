#include "pages/fmuOFDParams.h"

#include "ui_fmuOFDParams.h"

#include "driver/untDriver.h"
#include "driver/untUtils.h"
#include "pages/OFDTemplate.h"
#include "platform/runtime/SysUtils.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/ButtonKeys.h"
#include "platform/widgets/DesignFonts.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/QtText.h"

#include <array>
#include <limits>

namespace {

// The design gives the font as a character height in pixels, which a .ui file cannot express.
constexpr int kPageFontPixels = 11;
constexpr int kGlyphMargin = 10;

enum class FieldKind { String, Integer };

using EditOf = QLineEdit* Ui_TfmOFDParams::*;

struct RegisterField {
    EditOf edit;
    int32_t table;
    int32_t field;
    FieldKind kind;
};

// The fourteen fields in the order they are read, which is the order of the rows. The first ten are
// the editable ones and are written back in this order too; the last four name the register and its
// fiscal drive and are never written.
constexpr size_t kEditableCount = 10;
const std::array<RegisterField, 14> kFields = {{
    {&Ui_TfmOFDParams::edtOFDServer, 19, 1, FieldKind::String},
    {&Ui_TfmOFDParams::edtOFDPort, 19, 2, FieldKind::Integer},
    {&Ui_TfmOFDParams::edtOFDTimeout, 19, 3, FieldKind::Integer},
    {&Ui_TfmOFDParams::edtUser, 18, 7, FieldKind::String},
    {&Ui_TfmOFDParams::edtOperator, 18, 8, FieldKind::String},
    {&Ui_TfmOFDParams::edtAddress, 18, 9, FieldKind::String},
    {&Ui_TfmOFDParams::edtOFDName, 18, 10, FieldKind::String},
    {&Ui_TfmOFDParams::edtOFDUrl, 18, 11, FieldKind::String},
    {&Ui_TfmOFDParams::edtINNOFD, 18, 12, FieldKind::String},
    {&Ui_TfmOFDParams::edtTaxOfficeURL, 18, 13, FieldKind::String},
    {&Ui_TfmOFDParams::edtKKTSerial, 18, 1, FieldKind::String},
    {&Ui_TfmOFDParams::edtINN, 18, 2, FieldKind::String},
    {&Ui_TfmOFDParams::edtRNM, 18, 3, FieldKind::String},
    {&Ui_TfmOFDParams::edtFNSerial, 18, 4, FieldKind::String},
}};

struct TemplateEdit {
    QString OFDTemplateValues::*value;
    EditOf edit;
};

const std::array<TemplateEdit, 10> kTemplateEdits = {{
    {&OFDTemplateValues::OFDServer, &Ui_TfmOFDParams::edtOFDServer},
    {&OFDTemplateValues::OFDPort, &Ui_TfmOFDParams::edtOFDPort},
    {&OFDTemplateValues::OFDTimeout, &Ui_TfmOFDParams::edtOFDTimeout},
    {&OFDTemplateValues::User, &Ui_TfmOFDParams::edtUser},
    {&OFDTemplateValues::Operator, &Ui_TfmOFDParams::edtOperator},
    {&OFDTemplateValues::Address, &Ui_TfmOFDParams::edtAddress},
    {&OFDTemplateValues::OFDName, &Ui_TfmOFDParams::edtOFDName},
    {&OFDTemplateValues::OFDUrl, &Ui_TfmOFDParams::edtOFDUrl},
    {&OFDTemplateValues::INNOFD, &Ui_TfmOFDParams::edtINNOFD},
    {&OFDTemplateValues::TaxOfficeURL, &Ui_TfmOFDParams::edtTaxOfficeURL},
}};

const QString kWritten = QStringLiteral("Настройки успешно записаны!");

FileDialogOptions TemplateDialog(bool confirmOverwrite) {
    FileDialogOptions options;
    options.defaultSuffix = QStringLiteral("xml");
    options.nameFilters = QStringList{QStringLiteral("*.xml"), QStringLiteral("*.*")};
    options.initialDirectory = QStringLiteral(".");
    options.confirmOverwrite = confirmOverwrite;
    return options;
}

} // namespace

const PageOutline TfmOFDParams::Outline = {"TfmOFDParams", "Настройки ОФД", QSize(564, 441)};

TfmOFDParams::TfmOFDParams(QWidget* parent, PageDesign design)
    : TParamPage(parent), ui(std::make_unique<Ui::TfmOFDParams>()), dlgOpen(TemplateDialog(false)),
      dlgSave(TemplateDialog(true)) {
    PlaceDesign(design, Outline);
}

void TfmOFDParams::CreateDesign() {
    // The glyphs are compiled into this static library; nothing would register them otherwise.
    Q_INIT_RESOURCE(ofdparams);
    ui->setupUi(this);
    setFont(DesignFont(QStringLiteral("Tahoma"), kPageFontPixels));

    for (const auto& field : kFields) {
        SetAnchors(ui.get()->*field.edit, akLeft | akTop | akRight);
        // No edit has a length limit: a long text from the register or a template is shown whole, where
        // Qt's default limit of 32767 would cut it without a word.
        (ui.get()->*field.edit)->setMaxLength(std::numeric_limits<int>::max());
    }
    // The identity of the register is shown, not edited: its edits take the colour of the page.
    for (size_t row = kEditableCount; row < kFields.size(); ++row) {
        QLineEdit* edit = ui.get()->*kFields[row].edit;
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
    }
    ui->btnOpenFile->SetMargin(kGlyphMargin);
    ui->btnSaveFile->SetMargin(kGlyphMargin);
    ui->btnOpenFile->SetGlyph(QStringLiteral(":/ofdparams/open.png"));
    ui->btnSaveFile->SetGlyph(QStringLiteral(":/ofdparams/save.png"));

    ConnectGuarded(ui->btnRead, &QPushButton::clicked, this, [this](bool) { btnReadClick(); });
    ConnectGuarded(ui->btnWrite, &QPushButton::clicked, this, [this](bool) { btnWriteClick(); });
    ConnectGuarded(ui->btnOpenFile, &QPushButton::clicked, this, [this](bool) { btnOpenFileClick(); });
    ConnectGuarded(ui->btnSaveFile, &QPushButton::clicked, this, [this](bool) { btnSaveFileClick(); });
    EnterPressesFocusedButton(this);
}

TfmOFDParams::~TfmOFDParams() = default;

void TfmOFDParams::btnReadClick() {
    LoadedDriver();
    // Everything is read before anything is shown: a refused read must not leave the page showing
    // some fields of this register beside older texts.
    std::array<QString, kFields.size()> texts;
    for (size_t row = 0; row < kFields.size(); ++row) {
        const RegisterField& field = kFields[row];
        texts[row] = field.kind == FieldKind::String
                         ? ToQString(ReadTableStr(field.table, field.field))
                         : ToQString(IntToStr(ReadTableInt(field.table, field.field)));
    }
    for (size_t row = 0; row < kFields.size(); ++row)
        (ui.get()->*kFields[row].edit)->setText(texts[row]);
}

void TfmOFDParams::btnWriteClick() {
    LoadedDriver();
    // Both numbers are converted before the first write: a port that is not a number must not leave a
    // new server beside the old port in the register.
    std::array<int32_t, kEditableCount> numbers{};
    for (size_t row = 0; row < kEditableCount; ++row)
        if (kFields[row].kind == FieldKind::Integer)
            numbers[row] = StrToInt(FromQString((ui.get()->*kFields[row].edit)->text()));

    for (size_t row = 0; row < kEditableCount; ++row) {
        const RegisterField& field = kFields[row];
        if (field.kind == FieldKind::Integer)
            WriteTableInt(field.table, field.field, numbers[row]);
        else
            WriteTableStr(field.table, field.field, FromQString((ui.get()->*field.edit)->text()));
    }
    MessageBoxes::Information(kWritten);
}

void TfmOFDParams::btnOpenFileClick() {
    if (const auto fileName = MessageBoxes::OpenFileName(dlgOpen))
        LoadTemplate(*fileName);
}

void TfmOFDParams::btnSaveFileClick() {
    if (const auto fileName = MessageBoxes::SaveFileName(dlgSave))
        SaveTemplate(*fileName);
}

void TfmOFDParams::SaveTemplate(const QString& fileName) {
    OFDTemplateValues values;
    for (const auto& binding : kTemplateEdits)
        values.*binding.value = (ui.get()->*binding.edit)->text();
    SaveOFDTemplateFile(fileName, values);
}

void TfmOFDParams::LoadTemplate(const QString& fileName) {
    const std::optional<OFDTemplateValues> values = LoadOFDTemplateFile(fileName);
    if (!values)
        return;
    for (const auto& binding : kTemplateEdits)
        (ui.get()->*binding.edit)->setText((*values).*binding.value);
    // A template belongs to no register: the identity last read is no longer what the page shows.
    for (size_t row = kEditableCount; row < kFields.size(); ++row)
        (ui.get()->*kFields[row].edit)->clear();
}
