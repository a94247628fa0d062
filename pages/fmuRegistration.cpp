/*
 * Collects the details of a cash register registration, sends them to the driver and prints what
 * the driver answers. Box changes keep two displayed codes up to date, and registration parses
 * those codes back into numbers, so the two fields are the state both halves share. Registration
 * and re-registration ask MayRegister first, then set the driver's properties, clear the memo, run
 * the driver method and report. Reports read the driver's properties after that method returns; a
 * driver error ends the handler at CheckDriverResult, so no report follows it.
 */
#include "pages/fmuRegistration.h"

#include "ui_fmuRegistration.h"

#include "driver/untDriver.h"
#include "driver/untUtils.h"
#include "pages/fmuRNM.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/ButtonKeys.h"
#include "platform/widgets/ComboBoxAccessibility.h"
#include "platform/widgets/DesignFonts.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/MessageBoxes.h"
#include "platform/widgets/QtText.h"
#include "platform/widgets/RegionalFormats.h"
#include "platform/widgets/ReportMemo.h"

#include <array>

namespace {

// One more than the longest label, which has 27 characters, so the colons of a report line up.
constexpr int32_t kValueWidth = 28;
constexpr size_t kSeparatorLength = 42;

// The design gives the fonts as character heights in pixels, which a .ui file cannot express.
constexpr int kPageFontPixels = 11;
constexpr int kMemoFontPixels = 15;

// The mask of the ticked boxes, box i owning bit i.
template <size_t N> int32_t CheckedMask(const std::array<QCheckBox*, N>& boxes) {
    // Boxes 0 and 2 ticked give 1 + 4 = 5; with none ticked the mask is 0.
    int32_t mask = 0;
    for (size_t bit = 0; bit < N; ++bit)
        if (boxes[bit]->isChecked())
            mask |= int32_t{1} << bit;
    return mask;
}

// Document numbers and fiscal signs are 32-bit values that the driver hands over as signed integers.
std::u16string UnsignedText(int32_t bits) {
    // IntToStr takes 64 bits, so the cast keeps a value with its top bit set positive: -1 prints
    // as 4294967295.
    return IntToStr(static_cast<uint32_t>(bits));
}

} // namespace

const PageOutline TfmRegistration::Outline = {"TfmRegistration", "Регистрация ККТ", QSize(687, 509)};

TfmRegistration::TfmRegistration(QWidget* parent, PageDesign design)
    : TParamPage(parent), ui(std::make_unique<Ui::TfmRegistration>()) {
    // The ui object has to exist by now, because CreateDesign fills it in.
    PlaceDesign(design, Outline);
}

void TfmRegistration::CreateDesign() {
    // Before the reason list exists: its accessible interface is made the first time it is asked for.
    InstallComboBoxAccessibility();
    // Creates the widgets, so whatever reaches through ui has to come after it. The box handlers
    // are connected later still, so states set here do not run them.
    ui->setupUi(this);
    setFont(DesignFont(QStringLiteral("Tahoma"), kPageFontPixels));
    ui->Memo->setFont(DesignFont(QStringLiteral("Courier New"), kMemoFontPixels));

    // The two codes are shown, never typed: they show greyed like the page behind them.
    for (QLineEdit* code : {ui->edtTaxSystem, ui->edtWorkMode}) {
        QPalette codePalette = code->palette();
        codePalette.setColor(QPalette::Base, palette().color(QPalette::Window));
        code->setPalette(codePalette);
    }

    // SetAnchors measures each control's margins from its present geometry, so it has to run while
    // the page still has its designed size. The memo follows all four edges and takes up the extra
    // space.
    SetAnchors(ui->Memo, akAll);
    // These stretch with the page's width and keep their height.
    for (QWidget* field : std::initializer_list<QWidget*>{ui->edtINN, ui->edtRNM, ui->edtTaxSystem,
                                                          ui->edtWorkMode, ui->cbReasonCode})
        SetAnchors(field, akLeft | akTop | akRight);
    // These keep their size and move with the right edge.
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui->chkCheckINN, ui->btnGetRNM, ui->btnFNRegistration,
                                         ui->btnFNReRegistration, ui->btnGetFiscalResult, ui->btnCloseFiscal})
        SetAnchors(control, akTop | akRight);

    // toggled rather than clicked: the codes follow the boxes however a box changes.
    for (QCheckBox* box : {ui->chkTax0, ui->chkTax1, ui->chkTax2, ui->chkTax3, ui->chkTax4, ui->chkTax5})
        ConnectGuarded(box, &QCheckBox::toggled, this, [this](bool) { TaxClick(); });
    for (QCheckBox* box : {ui->chkWorkMode0, ui->chkWorkMode1, ui->chkWorkMode2, ui->chkWorkMode3,
                           ui->chkWorkMode4, ui->chkWorkMode5, ui->chkWorkMode6})
        ConnectGuarded(box, &QCheckBox::toggled, this, [this](bool) { WorkModeClick(); });
    ConnectGuarded(ui->btnGetRNM, &QPushButton::clicked, this, [this](bool) { btnGetRNMClick(); });
    ConnectGuarded(ui->btnFNRegistration, &QPushButton::clicked, this,
                   [this](bool) { btnFNRegistrationClick(); });
    ConnectGuarded(ui->btnFNReRegistration, &QPushButton::clicked, this,
                   [this](bool) { btnFNReRegistrationClick(); });
    ConnectGuarded(ui->btnGetFiscalResult, &QPushButton::clicked, this,
                   [this](bool) { btnGetFiscalResultClick(); });
    ConnectGuarded(ui->btnCloseFiscal, &QPushButton::clicked, this, [this](bool) { btnCloseFiscalClick(); });
    EnterPressesFocusedButton(this);
}

// Defined here because deleting ui needs the complete Ui::TfmRegistration, which the header only
// forward-declares.
TfmRegistration::~TfmRegistration() = default;

TMemo& TfmRegistration::Memo() {
    return *ui->Memo;
}

void TfmRegistration::AddTitle(const std::u16string& title) {
    Memo().AddLine(ToQString(title));
}

void TfmRegistration::AddLine(const std::u16string& text) {
    Memo().AddLine(ToQString(u" " + text));
}

void TfmRegistration::AddValue(const std::u16string& name, const std::u16string& value) {
    // The * takes kValueWidth from the arguments and the - pads on the right, so ИНН gets 25
    // blanks before its colon. A name longer than the width is not cut; it pushes its colon out of
    // line.
    AddLine(Format(u"%-*s: %s", {kValueWidth, name, value}));
}

void TfmRegistration::AddSeparator() {
    AddLine(std::u16string(kSeparatorLength, u'-'));
}

void TfmRegistration::TaxClick() {
    // A box's place in this array is its bit number, so the order must not change: chkTax1 and
    // chkTax3 ticked write 2 + 8 = 10.
    const std::array<QCheckBox*, 6> boxes = {ui->chkTax0, ui->chkTax1, ui->chkTax2,
                                             ui->chkTax3, ui->chkTax4, ui->chkTax5};
    ui->edtTaxSystem->setText(ToQString(IntToStr(CheckedMask(boxes))));
}

void TfmRegistration::WorkModeClick() {
    // The order sets the bits here too; all seven boxes ticked write 127.
    const std::array<QCheckBox*, 7> boxes = {ui->chkWorkMode0, ui->chkWorkMode1, ui->chkWorkMode2,
                                             ui->chkWorkMode3, ui->chkWorkMode4, ui->chkWorkMode5,
                                             ui->chkWorkMode6};
    ui->edtWorkMode->setText(ToQString(IntToStr(CheckedMask(boxes))));
}

void TfmRegistration::btnGetRNMClick() {
    // The INN is handed over as typed, without the check that MayRegister makes.
    const std::u16string rnm = ShowRNMDialog(FromQString(ui->edtINN->text()));
    // A dialog closed without a generated RNM leaves the page's RNM as it was.
    if (!rnm.empty())
        ui->edtRNM->setText(ToQString(rnm));
}

bool TfmRegistration::MayRegister(const std::u16string& question) {
    // A wrong length or check digit makes IsINNValid return false and brings the warning. A
    // non-digit in an INN of 10 or 12 characters raises EConvertError instead, which leaves the
    // handler with neither warning nor question. With the box unticked the INN is not examined
    // here.
    if (ui->chkCheckINN->isChecked() && !IsINNValid(FromQString(ui->edtINN->text()))) {
        MessageBoxes::Warning(ToQString(std::u16string(Strings::InvalidINN)));
        return false;
    }
    return MessageBoxes::Confirm(ToQString(question));
}

void TfmRegistration::SetRegistrationData() {
    TQuorvel& driver = LoadedDriver();
    driver.SetINN(FromQString(ui->edtINN->text()));
    driver.SetKKTRegistrationNumber(FromQString(ui->edtRNM->text()));
    // Both codes only ever hold the decimal mask their handler wrote.
    driver.SetTaxType(StrToInt(FromQString(ui->edtTaxSystem->text())));
    driver.SetWorkMode(StrToInt(FromQString(ui->edtWorkMode->text())));
}

// Call it only after the driver method has passed CheckDriverResult: the number and the sign are
// read from the driver at this moment, not passed in.
void TfmRegistration::AddDocumentReport(const std::u16string& title, const std::u16string& documentName) {
    TQuorvel& driver = LoadedDriver();
    AddTitle(title);
    AddSeparator();
    AddValue(documentName, UnsignedText(driver.DocumentNumber()));
    AddValue(u"Фискальный признак", UnsignedText(driver.FiscalSign()));
}

void TfmRegistration::btnFNRegistrationClick() {
    if (!MayRegister(u"Произвести регистрацию ККТ?"))
        return;
    // Comes before the memo is cleared, so an error while setting the data leaves the previous
    // report on screen.
    SetRegistrationData();
    Memo().Clear();
    CheckDriverResult(LoadedDriver().FNBuildRegistrationReport());
    AddDocumentReport(u"Регистрация ККТ", u"Номер ФД");
}

void TfmRegistration::btnFNReRegistrationClick() {
    if (!MayRegister(u"Произвести перерегистрацию ККТ?"))
        return;
    // The same four properties as for a first registration; the reason code is added to them
    // before the report is built.
    SetRegistrationData();
    // The reason is the list item's position counted from 1.
    LoadedDriver().SetRegistrationReasonCode(ui->cbReasonCode->currentIndex() + 1);
    Memo().Clear();
    CheckDriverResult(LoadedDriver().FNBuildReregistrationReport());
    AddDocumentReport(u"Перерегистрация ККТ", u"Номер ФД");
}

void TfmRegistration::btnGetFiscalResultClick() {
    TQuorvel& driver = LoadedDriver();
    Memo().Clear();
    // The lines below show the driver's properties as they stand after this call, so it has to
    // come first. Nothing from the page's own fields is sent.
    CheckDriverResult(driver.FNGetFiscalizationResult());
    // Written with AddLine rather than AddTitle, so this heading has a leading blank that the
    // other reports' titles lack.
    AddLine(u"Итоги регистрации");
    AddSeparator();
    AddValue(u"ИНН", driver.INN());
    AddValue(u"Рег. номер ККТ", driver.KKTRegistrationNumber());
    AddValue(u"Код Сист. налогообложения", IntToStr(driver.TaxType()));
    AddValue(u"Режим работы", IntToStr(driver.WorkMode()));
    AddValue(u"Дата", FromQString(DateToText(driver.Date())));
    AddValue(u"Время", FromQString(TimeToText(driver.Time())));
    AddValue(u"Код причины перерегистрации", IntToStr(driver.RegistrationReasonCode()));
    AddValue(u"Номер ФД", UnsignedText(driver.DocumentNumber()));
    AddValue(u"Фискальный признак", UnsignedText(driver.FiscalSign()));
}

void TfmRegistration::btnCloseFiscalClick() {
    if (!MessageBoxes::Confirm(QStringLiteral("Произвести закрытие фискального режима?")))
        return;
    TQuorvel& driver = LoadedDriver();
    // Cleared after the confirmation and before the call: a refusal keeps the old report, a driver
    // error leaves the memo empty.
    Memo().Clear();
    CheckDriverResult(driver.FNCloseFiscalMode());
    AddDocumentReport(u"Закрытие фискального режима", u"Номер фискального документа");
}
