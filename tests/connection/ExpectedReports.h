#pragma once
// The Connection page's two reports as a simulated register in a given state answers them, line by
// line: the walks against the register made in process and through COM expect the same lines. The lines
// that follow the register's running clock are compared by their form and stand here as "<date>" and
// "<time>".

#include "ConnectionPageTest.h"

#include "emulator/DeviceIdentity.h"
#include "emulator/DeviceState.h"
#include "platform/widgets/QtText.h"

#include <QRegularExpression>

inline QString ReportValue(const QString& name, const QString& value, int width = 26) {
    return QStringLiteral(" %1: %2").arg(name, -width).arg(value);
}

inline QString ReportDate(const CivilTime& time) {
    return QStringLiteral("%1.%2.%3")
        .arg(time.day, 2, 10, QLatin1Char('0'))
        .arg(time.month, 2, 10, QLatin1Char('0'))
        .arg(time.year, 4, 10, QLatin1Char('0'));
}

// The register's status report with its date and time lines (17th and 18th) as "<date>" and "<time>".
inline QStringList ExpectedStatusReport(const DeviceState& state) {
    return {
        kSeparator,
        ReportValue("Модель", ToQString(DeviceIdentity::ModelDescription)),
        kSeparator,
        " Режим: ",
        " 1, Смена закрыта",
        kSeparator,
        ReportValue("Версия ПО", ToQString(DeviceIdentity::SoftVersion)),
        ReportValue("Сборка ПО", QString::number(DeviceIdentity::SoftBuild)),
        ReportValue("Дата ПО", ReportDate(DeviceIdentity::SoftDate)),
        ReportValue("ФН", "Поддерживается"),
        kSeparator,
        ReportValue("Заводской номер", ToQString(state.serialNumber)),
        ReportValue("Подрежим", "0, Бумага есть, печать возможна"),
        ReportValue("Статус режима", "0"),
        ReportValue("Номер документа", QString::number(state.fiscalDrive.lastDocumentNumber)),
        ReportValue("Последняя закрытая смена", QString::number(state.shift.lastClosedNumber)),
        "<date>",
        "<time>",
        ReportValue("ИНН", ToQString(state.tables.inn)),
        kSeparator,
        // a receipt printer with paper: roll, optical sensor and lever of the receipt, two decimals
        ReportValue("Флаги", "00B1h, 177"),
        kSeparator,
        ReportValue("Увеличенная точность количества", "[нет]", 40),
        ReportValue("Бумага на выходе из накопителя", "[нет]", 40),
        ReportValue("Бумага на входе в накопитель", "[нет]", 40),
        ReportValue("Денежный ящик открыт", "[нет]", 40),
        ReportValue("Крышка корпуса поднята", "[нет]", 40),
        ReportValue("Рычаг термоголовки чека опущен", "[да]", 40),
        ReportValue("Рычаг термоголовки журнала опущен", "[нет]", 40),
        ReportValue("Оптический датчик чека", "[да]", 40),
        ReportValue("Оптический датчик журнала", "[нет]", 40),
        ReportValue("2 знака после запятой в цене", "[да]", 40),
        ReportValue("Нижний датчик ПД", "[нет]", 40),
        ReportValue("Верхний датчик ПД", "[нет]", 40),
        ReportValue("Рулон чековой ленты", "[да]", 40),
        ReportValue("Рулон контрольной ленты", "[нет]", 40),
    };
}

// The status report shown, its date and time lines checked for their form and then masked as the
// expected report has them.
inline QStringList WithClockLinesMasked(QStringList lines) {
    if (lines.size() < 18)
        return lines;
    EXPECT_TRUE(QRegularExpression(R"(^ Дата {22}: \d\d\.\d\d\.\d{4}$)").match(lines[16]).hasMatch())
        << lines[16].toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^ Время {21}: \d\d:\d\d:\d\d$)").match(lines[17]).hasMatch())
        << lines[17].toStdString();
    lines[16] = "<date>";
    lines[17] = "<time>";
    return lines;
}

// The fiscal drive report of a drive in set-up that has made no document yet, valid until the given
// date text.
inline QStringList ExpectedNewDriveReport(const DeviceState& state, const QString& validUntil) {
    const FiscalDriveState& drive = state.fiscalDrive;
    const QString driveNumber = ToQString(drive.serialNumber);
    return {
        kSeparator,
        ReportValue("Состояние фазы жизни ФН", "01h, 1"),
        kSeparator,
        ReportValue("  Проведена настройка ФН", "[да]"),
        ReportValue("  Открыт фискальный режим", "[нет]"),
        ReportValue("  Закрыт фискальный режим", "[нет]"),
        ReportValue("  Закончена передача фискальных данных в ОФД", "[нет]"),
        kSeparator,
        ReportValue("Текущий документ", "00h, Нет открытого документа"),
        ReportValue("Данные документа", "00h, Нет данных документа"),
        ReportValue("Состояние смены", "00h, Смена закрыта"),
        ReportValue("Флаги предупреждения", "00h, 0"),
        // a drive that has made no document yet answers the date-time zero, and the date is always shown
        ReportValue("Дата и время ФН", "30.12.1899"),
        ReportValue("Номер ФН", driveNumber),
        ReportValue("Номер последнего ФД", QString::number(drive.lastDocumentNumber)),
        kSeparator,
        ReportValue("Версия ПО ФН", ToQString(DeviceIdentity::FNSoftVersion)),
        ReportValue("Тип ПО ФН", "01h, Серийная версия"),
        kSeparator,
        ReportValue("Срок действия ФН", validUntil),
        ReportValue("Кол-во оставшихся отчетов о перерегистрации", QString::number(kReregistrationsPerDrive)),
        ReportValue("Выполнено отчетов о перерегистрации", "0"),
        ReportValue("Номер ФН", driveNumber),
    };
}
