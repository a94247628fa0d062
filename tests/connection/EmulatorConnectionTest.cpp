// The Connection page against the simulated register, made the way the program makes its driver: both
// reports show the register's own values, and closing the shift works once and is then refused. The
// register keeps its state in a temporary data folder, never in the user's.

#include "ConnectionPageTest.h"

#include "app/DefaultBackend.h"
#include "emulator/DeviceIdentity.h"
#include "emulator/EmulatorSettings.h"
#include "platform/widgets/QtText.h"

#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QString Value(const QString& name, const QString& value, int width = 26) {
    return QStringLiteral(" %1: %2").arg(name, -width).arg(value);
}

QString DateText(const CivilTime& time) {
    return QStringLiteral("%1.%2.%3")
        .arg(time.day, 2, 10, QLatin1Char('0'))
        .arg(time.month, 2, 10, QLatin1Char('0'))
        .arg(time.year, 4, 10, QLatin1Char('0'));
}

class EmulatorConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataHome.isValid());
        previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        SetDriverBackendFactory(CreateDefaultBackend);
        CreateDriver();
        ASSERT_NE(Driver, nullptr);
        settings = dynamic_cast<EmulatorSettings*>(&Driver->Backend());
        ASSERT_NE(settings, nullptr);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    void TearDown() override {
        FreeDriver();
        qputenv("XDG_DATA_HOME", previousDataHome);
    }

    TMemo* Memo() { return page.findChild<TMemo*>(QStringLiteral("Memo")); }
    QStringList Lines() { return Memo()->Lines(); }
    void Press(const char* name) {
        auto* button = page.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    const DeviceState& State() { return settings->State(); }
    static ShownBox Refusal(ResultCode code) {
        return {QStringLiteral("error"), ApplicationTitle(),
                QStringLiteral("Ошибка %1, %2.")
                    .arg(static_cast<int>(code))
                    .arg(ToQString(DescribeResultCode(code)))};
    }

    QTemporaryDir dataHome;
    QByteArray previousDataHome;
    RecordingMessageBoxes boxes;
    EmulatorSettings* settings = nullptr;
    TfmConnection page;
};

TEST_F(EmulatorConnectionTest, RegisterStatusReportShowsTheRegistersValues) {
    Press("btnGetStatus");

    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.front().text.toStdString();
    const QStringList expected = {
        kSeparator,
        Value("Модель", ToQString(DeviceIdentity::ModelDescription)),
        kSeparator,
        " Режим: ",
        " 1, Смена закрыта",
        kSeparator,
        Value("Версия ПО", ToQString(DeviceIdentity::SoftVersion)),
        Value("Сборка ПО", QString::number(DeviceIdentity::SoftBuild)),
        Value("Дата ПО", DateText(DeviceIdentity::SoftDate)),
        Value("ФН", "Поддерживается"),
        kSeparator,
        Value("Заводской номер", ToQString(State().serialNumber)),
        Value("Подрежим", "0, Бумага есть, печать возможна"),
        Value("Статус режима", "0"),
        Value("Номер документа", QString::number(State().fiscalDrive.lastDocumentNumber)),
        Value("Последняя закрытая смена", QString::number(State().shift.lastClosedNumber)),
        "<date>",
        "<time>",
        Value("ИНН", ToQString(State().tables.inn)),
        kSeparator,
        // a receipt printer with paper: roll, optical sensor and lever of the receipt, two decimals
        Value("Флаги", "00B1h, 177"),
        kSeparator,
        Value("Увеличенная точность количества", "[нет]", 40),
        Value("Бумага на выходе из накопителя", "[нет]", 40),
        Value("Бумага на входе в накопитель", "[нет]", 40),
        Value("Денежный ящик открыт", "[нет]", 40),
        Value("Крышка корпуса поднята", "[нет]", 40),
        Value("Рычаг термоголовки чека опущен", "[да]", 40),
        Value("Рычаг термоголовки журнала опущен", "[нет]", 40),
        Value("Оптический датчик чека", "[да]", 40),
        Value("Оптический датчик журнала", "[нет]", 40),
        Value("2 знака после запятой в цене", "[да]", 40),
        Value("Нижний датчик ПД", "[нет]", 40),
        Value("Верхний датчик ПД", "[нет]", 40),
        Value("Рулон чековой ленты", "[да]", 40),
        Value("Рулон контрольной ленты", "[нет]", 40),
    };
    QStringList lines = Lines();
    ASSERT_EQ(lines.size(), expected.size()) << lines.join("\n").toStdString();
    // The register's clock runs: its date and time are checked for their form only.
    EXPECT_TRUE(QRegularExpression(R"(^ Дата {22}: \d\d\.\d\d\.\d{4}$)").match(lines[16]).hasMatch())
        << lines[16].toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^ Время {21}: \d\d:\d\d:\d\d$)").match(lines[17]).hasMatch())
        << lines[17].toStdString();
    lines[16] = "<date>";
    lines[17] = "<time>";
    EXPECT_EQ(lines, expected);
}

TEST_F(EmulatorConnectionTest, FiscalDriveReportShowsTheNewDrive) {
    Press("btnGetFNStatus");

    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.front().text.toStdString();
    const FiscalDriveState& drive = State().fiscalDrive;
    const QString driveNumber = ToQString(drive.serialNumber);
    const QStringList expected = {
        kSeparator,
        Value("Состояние фазы жизни ФН", "01h, 1"),
        kSeparator,
        Value("  Проведена настройка ФН", "[да]"),
        Value("  Открыт фискальный режим", "[нет]"),
        Value("  Закрыт фискальный режим", "[нет]"),
        Value("  Закончена передача фискальных данных в ОФД", "[нет]"),
        kSeparator,
        Value("Текущий документ", "00h, Нет открытого документа"),
        Value("Данные документа", "00h, Нет данных документа"),
        Value("Состояние смены", "00h, Смена закрыта"),
        Value("Флаги предупреждения", "00h, 0"),
        // a drive that has made no document yet answers the date-time zero, and the date is always shown
        Value("Дата и время ФН", "30.12.1899"),
        Value("Номер ФН", driveNumber),
        Value("Номер последнего ФД", QString::number(drive.lastDocumentNumber)),
        kSeparator,
        Value("Версия ПО ФН", ToQString(DeviceIdentity::FNSoftVersion)),
        Value("Тип ПО ФН", "01h, Серийная версия"),
        kSeparator,
        Value("Срок действия ФН", DateText(ToCivilTime(drive.validUntil))),
        Value("Кол-во оставшихся отчетов о перерегистрации", QString::number(kReregistrationsPerDrive)),
        Value("Выполнено отчетов о перерегистрации", "0"),
        Value("Номер ФН", driveNumber),
    };
    EXPECT_EQ(Lines(), expected);
}

TEST_F(EmulatorConnectionTest, ClosingAnOpenShiftWorksAndClosingAgainIsRefused) {
    // A register opens no shift before its registration: register it autonomous, with INN 1234567894 and
    // the RNM of number 1234 for its serial number 00107700001234.
    Driver->SetINN(u"1234567894");
    Driver->SetKKTRegistrationNumber(u"0000001234013426");
    Driver->SetTaxType(1);
    Driver->SetWorkMode(2);
    ASSERT_EQ(Driver->FNBuildRegistrationReport(), 0);
    ASSERT_TRUE(settings->OpenShift().Ok());
    Press("btnGetStatus");
    EXPECT_TRUE(ContainsRun(Lines(), {" Режим: ", " 2, Смена открыта"}));
    const int32_t closedBefore = State().shift.lastClosedNumber;

    Press("btnCloseSession");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_FALSE(State().shift.open);
    EXPECT_EQ(State().shift.lastClosedNumber, closedBefore + 1);
    // closing leaves the last report on screen
    EXPECT_TRUE(ContainsRun(Lines(), {" Режим: ", " 2, Смена открыта"}));

    Press("btnGetStatus");
    EXPECT_TRUE(ContainsRun(Lines(), {" Режим: ", " 1, Смена закрыта"}));
    EXPECT_TRUE(ContainsRun(Lines(), {Value("Последняя закрытая смена", QString::number(closedBefore + 1))}));
    const QStringList report = Lines();

    Press("btnCloseSession");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({Refusal(ResultCode::ShiftNotOpen)}));
    EXPECT_EQ(Lines(), report);
}

TEST_F(EmulatorConnectionTest, ARegisterWithoutFiscalDriveSupport) {
    ASSERT_TRUE(settings->SetFNSupported(false).Ok());

    Press("btnGetStatus");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_TRUE(ContainsRun(Lines(), {Value("ФН", "НЕ Поддерживается"), kSeparator,
                                      Value("Подрежим", "0, Бумага есть, печать возможна")}));

    // the drive report stops at its first call and leaves the memo empty
    Press("btnGetFNStatus");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({Refusal(ResultCode::FNNotSupported)}));
    EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(EmulatorConnectionTest, SettingsButtonLeavesTheReport) {
    Press("btnGetFNStatus");
    const QStringList report = Lines();
    Press("btnSettings");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Lines(), report);
}

} // namespace
