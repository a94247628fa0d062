#include "emulator/ResultCodes.h"

std::u16string DescribeResultCode(ResultCode code) {
    switch (code) {
    case ResultCode::Ok:
        return u"Ошибок нет";
    case ResultCode::NoLink:
        return u"Нет связи с ККТ";
    case ResultCode::DeviceBusy:
        return u"ККТ занята другой программой";
    case ResultCode::PaperOut:
        return u"Нет бумаги";
    case ResultCode::StateNotSaved:
        return u"Ошибка записи в память ККТ, операция отменена";
    case ResultCode::UnknownModelParam:
        return u"Параметр модели не поддерживается";
    case ResultCode::DeviceLockFailed:
        return u"Не удалось захватить ККТ";
    case ResultCode::ShiftNotOpen:
        return u"Смена не открыта";
    case ResultCode::ShiftOpen:
        return u"Смена открыта, операция невозможна";
    case ResultCode::ShiftNumbersExhausted:
        return u"Достигнут предельный номер смены, новая смена невозможна";
    case ResultCode::NoSuchTable:
        return u"Неверный номер таблицы";
    case ResultCode::NoSuchRow:
        return u"Неверный номер ряда";
    case ResultCode::NoSuchField:
        return u"Неверный номер поля";
    case ResultCode::FieldReadOnly:
        return u"Поле только для чтения";
    case ResultCode::FieldSetByRegistration:
        return u"Поле задается только регистрацией ККТ";
    case ResultCode::TextTooLong:
        return u"Слишком длинная строка";
    case ResultCode::ValueOutOfRange:
        return u"Значение вне допустимого диапазона";
    case ResultCode::InvalidCharacter:
        return u"Недопустимый символ в строке";
    case ResultCode::FNNotSupported:
        return u"Модель не поддерживает ФН";
    case ResultCode::FNNotRegistered:
        return u"ФН не зарегистрирован";
    case ResultCode::FNAlreadyRegistered:
        return u"ФН уже зарегистрирован";
    case ResultCode::FNFiscalModeClosed:
        return u"Фискальный режим ФН закрыт, требуется замена ФН";
    case ResultCode::FNExpired:
        return u"Истек срок действия ФН";
    case ResultCode::NoReregistrationsLeft:
        return u"Исчерпан лимит перерегистраций ФН";
    case ResultCode::NoRegistrationData:
        return u"Регистрация с этим ФН не проводилась";
    case ResultCode::InvalidFNNumber:
        return u"Неверный номер ФН: нужно 16 цифр";
    case ResultCode::DocumentNumbersExhausted:
        return u"Исчерпаны номера фискальных документов ФН, требуется замена ФН";
    case ResultCode::DocumentBeforeLastOne:
        return u"Дата и время ККТ раньше, чем у последнего документа ФН";
    case ResultCode::INNWrongLength:
        return u"Неверная длина ИНН: нужно 10 или 12 цифр";
    case ResultCode::INNNotDigits:
        return u"ИНН должен состоять только из цифр";
    case ResultCode::INNWrongCheckDigits:
        return u"Неверное контрольное число ИНН";
    case ResultCode::RNMWrongLength:
        return u"Неверная длина РНМ: нужно 16 цифр";
    case ResultCode::RNMNotDigits:
        return u"РНМ должен состоять только из цифр";
    case ResultCode::RNMWrongCheckValue:
        return u"Неверное контрольное число РНМ: не соответствует ИНН и заводскому номеру ККТ";
    case ResultCode::NoTaxSystem:
        return u"Не указана система налогообложения";
    case ResultCode::TaxSystemOutOfRange:
        return u"Недопустимый код системы налогообложения: допустимо от 1 до 63";
    case ResultCode::WorkModeOutOfRange:
        return u"Недопустимый код режима работы: допустимо от 0 до 127";
    case ResultCode::ReasonCodeOutOfRange:
        return u"Недопустимый код причины перерегистрации: допустимо от 1 до 4";
    case ResultCode::FNNotReplaced:
        return u"ФН не заменялся: причина «Замена ФН» невозможна";
    case ResultCode::NeverRegistered:
        return u"ККТ не зарегистрирована: для нового ФН нужна регистрация, а не перерегистрация";
    case ResultCode::INNDiffersFromRegistration:
        return u"ИНН пользователя не совпадает с ИНН регистрации ККТ: при смене владельца нужны закрытие "
               u"фискального режима и новая регистрация";
    case ResultCode::RNMDiffersFromRegistration:
        return u"РНМ не совпадает с РНМ регистрации ККТ";
    case ResultCode::EncryptionInAutonomousMode:
        return u"Шифрование несовместимо с автономным режимом";
    case ResultCode::NoOFDINN:
        // The trainer learns where the missing value is filled in, not only which table field lacks it.
        return u"Не задан ИНН ОФД (поле 12 таблицы 18): без него работа с ОФД невозможна, кроме автономного "
               u"режима. Заполните поле «ИНН ОФД» на странице «Настройки ОФД» и запишите настройки в ККТ";
    case ResultCode::FNRegisteredElsewhere:
        return u"ФН зарегистрирован в другой ККТ: нужен другой ФН";
    case ResultCode::FNAlreadyInstalled:
        return u"Этот ФН уже установлен в ККТ";
    case ResultCode::NoUserName:
        return u"Не задано наименование пользователя (поле 7 таблицы 18): без него отчет о регистрации "
               u"невозможен. Заполните поле «Пользователь» на странице «Настройки ОФД» и запишите настройки "
               u"в ККТ";
    case ResultCode::NoSettlementAddress:
        return u"Не задан адрес расчетов (поле 9 таблицы 18): без него отчет о регистрации невозможен";
    case ResultCode::OFDConfirmationOverdue:
        return u"ФН заблокирован: документ ждет подтверждения ОФД 30 дней и более, нужна передача документов "
               u"в "
               u"ОФД";
    }
    return u"Неизвестная ошибка";
}

std::u16string Outcome::Description() const {
    // With a detail the parts are joined by a colon: NoSuchField for field 14 of table 18 reads
    // "Неверный номер поля: поле 14 таблицы 18". Without one the fixed text stands alone.
    const std::u16string text = DescribeResultCode(code);
    return detail.empty() ? text : text + u": " + detail;
}
