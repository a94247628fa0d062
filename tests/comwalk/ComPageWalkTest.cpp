// The Connection and OFD settings pages against the program's own backend of a Windows build, the
// installed control through COM: here the test COM server, a factory-fresh simulated register behind
// IDispatch (serial number 00107700001234), so every property and method of the walk crosses COM. The
// assertions are those of the walks against the simulated register made in process; what those read
// from the register's state is taken from the factory state the server starts from.

#include "../connection/ConnectionPageTest.h"
#include "../ofd/OFDPageTest.h"

#include "emulator/DeviceIdentity.h"
#include "emulator/DeviceState.h"
#include "platform/widgets/QtText.h"
#include "support/gui_SimulatedRegisterDriver.h"

#include <QRegularExpression>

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

// What the server's register starts from; its clock is the machine's, so only the parts that do not
// depend on the time are taken from here.
const DeviceState kFactory = FactoryState(0);

class ComPageWalk : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(overCom.Start()); }

    SimulatedRegisterDriver overCom;
    RecordingMessageBoxes boxes;
};

class ComConnectionWalk : public ComPageWalk {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ComPageWalk::SetUp());
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    QStringList Report(const char* button) {
        auto* pressed = page.findChild<QPushButton*>(QLatin1String(button));
        EXPECT_NE(pressed, nullptr) << button;
        if (pressed)
            QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.value(0).text.toStdString();
        return page.findChild<TMemo*>(QStringLiteral("Memo"))->Lines();
    }

    TfmConnection page;
};

TEST_F(ComConnectionWalk, RegisterStatusReportOfRegister00107700001234) {
    QStringList lines = Report("btnGetStatus");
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
        Value("Заводской номер", "00107700001234"),
        Value("Подрежим", "0, Бумага есть, печать возможна"),
        Value("Статус режима", "0"),
        Value("Номер документа", QString::number(kFactory.fiscalDrive.lastDocumentNumber)),
        Value("Последняя закрытая смена", QString::number(kFactory.shift.lastClosedNumber)),
        "<date>",
        "<time>",
        Value("ИНН", ToQString(kFactory.tables.inn)),
        kSeparator,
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
    ASSERT_EQ(lines.size(), expected.size()) << lines.join("\n").toStdString();
    // The date and time crossed COM as an OLE date and are shown in the fixed regional formats.
    EXPECT_TRUE(QRegularExpression(R"(^ Дата {22}: \d\d\.\d\d\.\d{4}$)").match(lines[16]).hasMatch())
        << lines[16].toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^ Время {21}: \d\d:\d\d:\d\d$)").match(lines[17]).hasMatch())
        << lines[17].toStdString();
    lines[16] = "<date>";
    lines[17] = "<time>";
    EXPECT_EQ(lines, expected);
}

TEST_F(ComConnectionWalk, FiscalDriveReportOfDrive9961000100004321) {
    QStringList lines = Report("btnGetFNStatus");
    const QString driveNumber = QStringLiteral("9961000100004321");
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
        Value("Дата и время ФН", "30.12.1899"),
        Value("Номер ФН", driveNumber),
        Value("Номер последнего ФД", QString::number(kFactory.fiscalDrive.lastDocumentNumber)),
        kSeparator,
        Value("Версия ПО ФН", ToQString(DeviceIdentity::FNSoftVersion)),
        Value("Тип ПО ФН", "01h, Серийная версия"),
        kSeparator,
        "<valid until>",
        Value("Кол-во оставшихся отчетов о перерегистрации", QString::number(kReregistrationsPerDrive)),
        Value("Выполнено отчетов о перерегистрации", "0"),
        Value("Номер ФН", driveNumber),
    };
    ASSERT_EQ(lines.size(), expected.size()) << lines.join("\n").toStdString();
    // The drive's validity runs from the day the server made it.
    EXPECT_TRUE(
        QRegularExpression(R"(^ Срок действия ФН {10}: \d\d\.\d\d\.\d{4}$)").match(lines[19]).hasMatch())
        << lines[19].toStdString();
    lines[19] = "<valid until>";
    EXPECT_EQ(lines, expected);
}

class ComOFDWalk : public ComPageWalk {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ComPageWalk::SetUp());
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    QLineEdit* Edit(const QString& name) { return page.findChild<QLineEdit*>(name); }
    void Press(const char* name) {
        auto* button = page.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QStringList Texts() {
        QStringList texts;
        for (const QString& name : kEditNames)
            texts << Edit(name)->text();
        return texts;
    }
    void SetTexts(const QStringList& texts) {
        for (qsizetype row = 0; row < texts.size(); ++row)
            Edit(kEditNames[row])->setText(texts[row]);
    }

    TfmOFDParams page;
};

TEST_F(ComOFDWalk, ReadWriteAndReadBackRegister00107700001234) {
    Press("btnRead");
    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.front().text.toStdString();
    const TableValues& t = kFactory.tables;
    const QStringList identity = {"00107700001234", ToQString(t.inn), ToQString(t.rnm), "9961000100004321"};
    EXPECT_EQ(Texts(), QStringList({ToQString(t.ofdServer), "7790", "60", ToQString(t.user),
                                    ToQString(t.operatorName), ToQString(t.address), ToQString(t.ofdName),
                                    ToQString(t.ofdUrl), ToQString(t.ofdInn), ToQString(t.taxOfficeUrl)}) +
                           identity);

    // Server ofd.example:7777 with timeout 90 for the shop "Магазин" at ул. Центральная 1.
    const QStringList shop = {"ofd.example",       "7777",  "90",       "Магазин",    "Оператор 1",
                              "ул. Центральная 1", "ОФД 1", "ofd-site", "7707083893", "tax-site"};
    SetTexts(shop);
    Press("btnWrite");
    EXPECT_EQ(boxes.Shown,
              QList<ShownBox>({{"information", ApplicationTitle(), "Настройки успешно записаны!"}}));

    SetTexts(QStringList(14, "прежний текст"));
    boxes.Shown.clear();
    Press("btnRead");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Texts(), shop + identity);
}

} // namespace
