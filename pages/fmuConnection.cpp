#include "pages/fmuConnection.h"

#include "ui_fmuConnection.h"

#include "driver/untDriver.h"
#include "driver/untUtils.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/SysUtils.h"
#include "platform/widgets/Anchors.h"
#include "platform/widgets/ButtonKeys.h"
#include "platform/widgets/DesignFonts.h"
#include "platform/widgets/ErrorDisplay.h"
#include "platform/widgets/QtText.h"
#include "platform/widgets/RegionalFormats.h"
#include "platform/widgets/ReportMemo.h"

#include <array>
#include <utility>

namespace {

constexpr int32_t kValueWidth = 26;
constexpr int32_t kFlagWidth = 40;
constexpr size_t kSeparatorLength = 42;

// The register's serial number lives in table 18, field 1.
constexpr int32_t kSerialNumberTable = 18;
constexpr int32_t kSerialNumberField = 1;

// The design gives the fonts as character heights in pixels, which a .ui file cannot express.
constexpr int kPageFontPixels = 11;
constexpr int kMemoFontPixels = 15;

// The mode header goes into the memo as it stands: it already carries its blank in front and behind.
constexpr std::u16string_view kModeHeader = u" Режим: ";

struct ECRFlag {
    std::u16string_view name;
    bool (TQuorvel::*read)();
};

// Each flag comes from its own driver property; none is taken out of ECRFlags.
const std::array<ECRFlag, 14> kECRFlags = {{
    {u"Увеличенная точность количества", &TQuorvel::QuantityPointPosition},
    {u"Бумага на выходе из накопителя", &TQuorvel::PresenterOut},
    {u"Бумага на входе в накопитель", &TQuorvel::PresenterIn},
    {u"Денежный ящик открыт", &TQuorvel::IsDrawerOpen},
    {u"Крышка корпуса поднята", &TQuorvel::LidPositionSensor},
    {u"Рычаг термоголовки чека опущен", &TQuorvel::ReceiptRibbonLever},
    {u"Рычаг термоголовки журнала опущен", &TQuorvel::JournalRibbonLever},
    {u"Оптический датчик чека", &TQuorvel::ReceiptRibbonOpticalSensor},
    {u"Оптический датчик журнала", &TQuorvel::JournalRibbonOpticalSensor},
    {u"2 знака после запятой в цене", &TQuorvel::PointPosition},
    {u"Нижний датчик ПД", &TQuorvel::SlipDocumentIsPresent},
    {u"Верхний датчик ПД", &TQuorvel::SlipDocumentIsMoving},
    {u"Рулон чековой ленты", &TQuorvel::ReceiptRibbonIsPresent},
    {u"Рулон контрольной ленты", &TQuorvel::JournalRibbonIsPresent},
}};

// The life-phase bits 0 to 3, in the order of their lines; the two blanks indent them under the phase.
const std::array<std::u16string_view, 4> kLifeStateBits = {
    u"  Проведена настройка ФН",
    u"  Открыт фискальный режим",
    u"  Закрыт фискальный режим",
    u"  Закончена передача фискальных данных в ОФД",
};

struct CodeText {
    int32_t code;
    std::u16string_view text;
};

// Codes are matched whole, never bit by bit: a document type of 3 is not "1 and 2".
template <size_t N> std::u16string Decode(const std::array<CodeText, N>& table, int32_t code) {
    for (const auto& entry : table)
        if (entry.code == code)
            return std::u16string(entry.text);
    return std::u16string(Strings::UnknownValue);
}

const std::array<CodeText, 6> kDocumentTypes = {{
    {0x00, u"Нет открытого документа"},
    {0x01, u"Отчет о фискализации"},
    {0x02, u"Отчет об открытии смены"},
    {0x04, u"Кассовый чек"},
    {0x08, u"Отчет о закрытии смены"},
    {0x10, u"Отчет о закрытии фискального режима"},
}};
const std::array<CodeText, 2> kDocumentData = {
    {{0, u"Нет данных документа"}, {1, u"Получены данные документа"}}};
const std::array<CodeText, 2> kSessionStates = {{{0, u"Смена закрыта"}, {1, u"Смена открыта"}}};
const std::array<CodeText, 2> kSoftTypes = {{{0, u"Отладочная версия"}, {1, u"Серийная версия"}}};

// One report: the memo is emptied and filled inside one update bracket, so it redraws once. However
// the report ends, also through a driver error, the bracket is closed and the caret set to the start,
// so the operator reads whatever was written from its top.
class ReportBracket {
public:
    explicit ReportBracket(TMemo& memo) : FMemo(memo) {
        FMemo.BeginUpdate();
        FMemo.Clear();
    }
    ~ReportBracket() {
        FMemo.EndUpdate();
        FMemo.CaretToStart();
    }
    ReportBracket(const ReportBracket&) = delete;
    ReportBracket& operator=(const ReportBracket&) = delete;

private:
    TMemo& FMemo;
};

} // namespace

TReportValue TReportValue::Unsigned(int32_t bits) {
    return TReportValue(Storage(UnsignedBits{static_cast<uint32_t>(bits)}));
}

TReportValue TReportValue::DateTime(TDateTime value) {
    return TReportValue(Storage(DateTimeValue{value}));
}

std::u16string TReportValue::Text() const {
    struct ToText {
        std::u16string operator()(const std::u16string& text) const { return text; }
        std::u16string operator()(int32_t number) const { return IntToStr(number); }
        std::u16string operator()(UnsignedBits number) const { return IntToStr(number.value); }
        std::u16string operator()(DateTimeValue date) const { return FromQString(VarDateToText(date.days)); }
    };
    return std::visit(ToText{}, FValue);
}

TfmConnection::TfmConnection(QWidget* parent)
    : TParamPage(parent), ui(std::make_unique<Ui::TfmConnection>()) {
    ui->setupUi(this);
    setFont(DesignFont(QStringLiteral("Tahoma"), kPageFontPixels));
    ui->Memo->setFont(DesignFont(QStringLiteral("Courier New"), kMemoFontPixels));
    SetAnchors(ui->Memo, akAll);

    ConnectGuarded(ui->btnSettings, &QPushButton::clicked, this, [this](bool) { btnSettingsClick(); });
    ConnectGuarded(ui->btnGetStatus, &QPushButton::clicked, this, [this](bool) { btnGetStatusClick(); });
    ConnectGuarded(ui->btnCloseSession, &QPushButton::clicked, this,
                   [this](bool) { btnCloseSessionClick(); });
    ConnectGuarded(ui->btnGetFNStatus, &QPushButton::clicked, this, [this](bool) { btnGetFNStatusClick(); });
    EnterPressesFocusedButton(this);
}

TfmConnection::~TfmConnection() = default;

TMemo& TfmConnection::Memo() {
    return *ui->Memo;
}

void TfmConnection::AddLine(const std::u16string& text) {
    Memo().AddLine(ToQString(u" " + text));
}

void TfmConnection::AddValueLine(const std::u16string& name, const TReportValue& value, int32_t width) {
    AddLine(Format(u"%-*s: %s", {width, name, value.Text()}));
}

void TfmConnection::AddValue(const std::u16string& name, const TReportValue& value) {
    AddValueLine(name, value, kValueWidth);
}

void TfmConnection::AddFlag(const std::u16string& name, bool flag) {
    AddValueLine(name, BoolText(flag), kFlagWidth);
}

void TfmConnection::AddSeparator() {
    AddLine(std::u16string(kSeparatorLength, u'-'));
}

void TfmConnection::ShowECRStatus() {
    TQuorvel& driver = LoadedDriver();
    ReportBracket report(Memo());

    AddSeparator();
    CheckDriverResult(driver.GetDeviceMetrics());
    AddValue(u"Модель", driver.UDescription());

    CheckDriverResult(driver.GetECRStatus());
    AddSeparator();
    Memo().AddLine(ToQString(std::u16string(kModeHeader)));
    const int32_t mode = driver.ECRMode();
    AddLine(Format(u"%d, %s", {mode, driver.ECRModeDescription()}));
    AddSeparator();
    AddValue(u"Версия ПО", driver.ECRSoftVersion());
    AddValue(u"Сборка ПО", driver.ECRBuild());
    AddValue(u"Дата ПО", TReportValue::DateTime(driver.ECRSoftDate()));
    AddValue(u"ФН", IsFNSupported() ? u"Поддерживается" : u"НЕ Поддерживается");
    AddSeparator();
    // The register is asked again rather than trusting the answer above, as every line asks the driver.
    if (IsFNSupported())
        AddValue(u"Заводской номер", ReadTableStr(kSerialNumberTable, kSerialNumberField));
    const int32_t advancedMode = driver.ECRAdvancedMode();
    AddValue(u"Подрежим", Format(u"%d, %s", {advancedMode, driver.ECRAdvancedModeDescription()}));
    AddValue(u"Статус режима", driver.ECRModeStatus());
    AddValue(u"Номер документа", driver.OpenDocumentNumber());
    AddValue(u"Последняя закрытая смена", driver.SessionNumber());
    AddValue(u"Дата", TReportValue::DateTime(driver.Date()));
    AddValue(u"Время", TReportValue::DateTime(driver.Time()));
    AddValue(u"ИНН", driver.INN());
    AddECRFlags();
}

void TfmConnection::AddECRFlags() {
    TQuorvel& driver = LoadedDriver();
    AddSeparator();
    const int32_t flags = driver.ECRFlags();
    AddValue(u"Флаги", Format(u"%.4xh, %d", {flags, flags}));
    AddSeparator();
    for (const auto& flag : kECRFlags)
        AddFlag(std::u16string(flag.name), (driver.*flag.read)());
}

void TfmConnection::AddFNLifeState() {
    TQuorvel& driver = LoadedDriver();
    AddSeparator();
    const int32_t lifeState = driver.FNLifeState();
    AddValue(u"Состояние фазы жизни ФН", Format(u"%.2xh, %d", {lifeState, lifeState}));
    AddSeparator();
    for (size_t bit = 0; bit < kLifeStateBits.size(); ++bit)
        AddValue(std::u16string(kLifeStateBits[bit]), BitToStr(lifeState, static_cast<int32_t>(bit)));
    AddSeparator();
}

void TfmConnection::btnSettingsClick() {
    // The driver's dialog shows its own problems; its result only tells how it was closed.
    LoadedDriver().ShowProperties();
}

void TfmConnection::btnGetStatusClick() {
    ShowECRStatus();
}

void TfmConnection::btnCloseSessionClick() {
    // Closing the shift asks nothing and writes nothing: the register prints its own report.
    CheckDriverResult(LoadedDriver().PrintReportWithCleaning());
}

void TfmConnection::btnGetFNStatusClick() {
    TQuorvel& driver = LoadedDriver();
    ReportBracket report(Memo());

    CheckDriverResult(driver.FNGetStatus());
    AddFNLifeState();
    const int32_t document = driver.FNCurrentDocument();
    AddValue(u"Текущий документ", Format(u"%.2xh, %s", {document, FNDocumentTypeToStr(document)}));
    const int32_t documentData = driver.FNDocumentData();
    AddValue(u"Данные документа", Format(u"%.2xh, %s", {documentData, FNDocumentDataToStr(documentData)}));
    const int32_t sessionState = driver.FNSessionState();
    AddValue(u"Состояние смены", Format(u"%.2xh, %s", {sessionState, FNSessionStateToStr(sessionState)}));
    const int32_t warningFlags = driver.FNWarningFlags();
    AddValue(u"Флаги предупреждения", Format(u"%.2xh, %d", {warningFlags, warningFlags}));
    // The drive answers its date and its time separately; as day counts they add up to one date-time.
    const TDateTime date = driver.Date();
    const TDateTime time = driver.Time();
    AddValue(u"Дата и время ФН", FromQString(DateTimeToText(date + time)));
    AddValue(u"Номер ФН", driver.SerialNumber());
    AddValue(u"Номер последнего ФД", TReportValue::Unsigned(driver.DocumentNumber()));
    AddSeparator();

    CheckDriverResult(driver.FNGetVersion());
    AddValue(u"Версия ПО ФН", driver.FNSoftVersion());
    const int32_t softType = driver.FNSoftType();
    AddValue(u"Тип ПО ФН", Format(u"%.2xh, %s", {softType, FNSoftTypeToStr(softType)}));
    AddSeparator();

    CheckDriverResult(driver.FNGetExpirationTime());
    AddValue(u"Срок действия ФН", FromQString(DateTimeToText(driver.Date())));
    AddValue(u"Кол-во оставшихся отчетов о перерегистрации", driver.FreeRegistration());
    AddValue(u"Выполнено отчетов о перерегистрации", driver.RegistrationNumber());
    AddValue(u"Номер ФН", driver.SerialNumber());
}

bool TestBit(int32_t value, int32_t bit) {
    const uint32_t mask = 1u << (static_cast<uint32_t>(bit) % 32u);
    return (static_cast<uint32_t>(value) & mask) != 0;
}

const std::u16string& BitToStr(int32_t value, int32_t bit) {
    return BoolText(TestBit(value, bit));
}

std::u16string FNDocumentTypeToStr(int32_t code) {
    return Decode(kDocumentTypes, code);
}

std::u16string FNDocumentDataToStr(int32_t code) {
    return Decode(kDocumentData, code);
}

std::u16string FNSessionStateToStr(int32_t code) {
    return Decode(kSessionStates, code);
}

std::u16string FNSoftTypeToStr(int32_t code) {
    return Decode(kSoftTypes, code);
}
