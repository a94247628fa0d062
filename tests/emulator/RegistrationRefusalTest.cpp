// What the register refuses in the data of a registration and a re-registration, and the text that
// tells the engineer which value is wrong. A refused report changes nothing on the drive.

#include "RegisterFixture.h"

namespace {

struct DataCase {
    const char* what;
    std::u16string inn;
    std::u16string rnm;
    int32_t taxType;
    int32_t workMode;
    int32_t code;
    const char* description;
};

void PrintTo(const DataCase& c, std::ostream* os) {
    *os << c.what;
}

const DataCase kDataCases[] = {
    {"valid 10-digit INN", Valid::INN, Valid::RNM, 1, kAutonomous, 0, "Ошибок нет"},
    {"valid 12-digit INN, every tax system and every mode that fits autonomous", Valid::INN12, Valid::RNM12,
     63, 126, 0, "Ошибок нет"},
    {"empty INN", u"", Valid::RNM, 1, 0, 40, "Неверная длина ИНН: нужно 10 или 12 цифр"},
    {"INN of 11 digits", u"12345678941", Valid::RNM, 1, 0, 40, "Неверная длина ИНН: нужно 10 или 12 цифр"},
    {"INN of 13 digits", u"1234567890470", Valid::RNM, 1, 0, 40, "Неверная длина ИНН: нужно 10 или 12 цифр"},
    {"INN with a letter", u"12345678A4", Valid::RNM, 1, 0, 41, "ИНН должен состоять только из цифр"},
    {"INN with a blank", u" 234567894", Valid::RNM, 1, 0, 41, "ИНН должен состоять только из цифр"},
    {"10-digit INN, wrong check digit", u"1234567895", Valid::RNM, 1, 0, 42,
     "Неверное контрольное число ИНН"},
    // 123456789047 with its 11th digit changed to 5 and its 12th digit the right one for that: only the
    // 11th digit's check finds it.
    {"12-digit INN, wrong 11th digit only", u"123456789054", Valid::RNM12, 1, 0, 42,
     "Неверное контрольное число ИНН"},
    {"12-digit INN, wrong 12th digit", u"123456789048", Valid::RNM12, 1, 0, 42,
     "Неверное контрольное число ИНН"},
    {"RNM of 15 digits", Valid::INN, u"000001234013426", 1, 0, 43, "Неверная длина РНМ: нужно 16 цифр"},
    {"empty RNM", Valid::INN, u"", 1, 0, 43, "Неверная длина РНМ: нужно 16 цифр"},
    {"RNM with a letter", Valid::INN, u"000000123401342X", 1, 0, 44, "РНМ должен состоять только из цифр"},
    {"RNM with a wrong check part", Valid::INN, u"0000001234013427", 1, 0, 45,
     "Неверное контрольное число РНМ: не соответствует ИНН и заводскому номеру ККТ"},
    {"RNM made for another INN", Valid::INN12, Valid::RNM, 1, 0, 45,
     "Неверное контрольное число РНМ: не соответствует ИНН и заводскому номеру ККТ"},
    {"RNM made for another serial number (the example register 12345678)", Valid::INN, u"0000001234057849", 1,
     0, 45, "Неверное контрольное число РНМ: не соответствует ИНН и заводскому номеру ККТ"},
    {"no tax system", Valid::INN, Valid::RNM, 0, 0, 46, "Не указана система налогообложения"},
    {"tax system beyond six bits", Valid::INN, Valid::RNM, 64, 0, 47,
     "Недопустимый код системы налогообложения: допустимо от 1 до 63"},
    {"negative tax system", Valid::INN, Valid::RNM, -1, 0, 47,
     "Недопустимый код системы налогообложения: допустимо от 1 до 63"},
    {"work mode beyond seven bits", Valid::INN, Valid::RNM, 1, 128, 48,
     "Недопустимый код режима работы: допустимо от 0 до 127"},
    {"negative work mode", Valid::INN, Valid::RNM, 1, -1, 48,
     "Недопустимый код режима работы: допустимо от 0 до 127"},
};

class RegistrationData : public RegisterFixture, public testing::WithParamInterface<DataCase> {};

TEST_P(RegistrationData, RegistrationAnswersWithTheCheckThatFails) {
    const DataCase& c = GetParam();
    EXPECT_ANSWER(Register(c.inn, c.rnm, c.taxType, c.workMode), c.code, c.description);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), c.code == 0 ? 0x03 : 0x01);
    EXPECT_EQ(driver->DocumentNumber(), c.code == 0 ? 1 : 0);
}

TEST_P(RegistrationData, ReregistrationChecksTheSameData) {
    const DataCase& c = GetParam();
    // A valid pair is re-registered by its own owner; a wrong one is refused before owners are compared.
    ASSERT_EQ(c.code == 0 ? Register(c.inn, c.rnm).code : Register().code, 0);
    EXPECT_ANSWER(Reregister(2, c.inn, c.rnm, c.taxType, c.workMode), c.code, c.description);
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), c.code == 0 ? 2 : 1) << "the registration is the first report";
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistrationData, testing::ValuesIn(kDataCases));

using RegistrationRefusal = RegisterFixture;

TEST_F(RegistrationRefusal, ReasonCodeMustBeOneToFour) {
    ASSERT_EQ(Register().code, 0);
    for (int32_t reason : {0, 5, -1}) {
        SCOPED_TRACE(reason);
        EXPECT_ANSWER(Reregister(reason), 49,
                      "Недопустимый код причины перерегистрации: допустимо от 1 до 4");
    }
    for (int32_t reason : {2, 4}) {
        SCOPED_TRACE(reason);
        EXPECT_ANSWER(Reregister(reason), 0, "Ошибок нет");
    }
}

TEST_F(RegistrationRefusal, AnExpiredDriveMakesNoRegistrationButStillCloses) {
    ASSERT_EQ(Register().code, 0); // 18.03.2025: a drive of 13 months is valid to 18.04.2026
    now = ToDeviceSeconds({2026, 4, 18, 23, 59, 59});
    EXPECT_EQ(Reregister(2).code, 0) << "the last valid day still counts";
    AdvanceDays(1);
    EXPECT_ANSWER(Reregister(2), 34, "Истек срок действия ФН");
    EXPECT_ANSWER(Settings(device->OpenShift()), 34, "Истек срок действия ФН");
    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 0, "Ошибок нет");
}

// A drive's key validity starts at its registration: one that waited 14 months in its box registers, and
// is valid for 13 months from that day.
TEST_F(RegistrationRefusal, ADriveLeftUnregisteredIsValidFromItsRegistration) {
    now = ToDeviceSeconds({2026, 5, 19, 9, 0, 0}); // installed 18.03.2025, a drive of 13 months
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNWarningFlags(), 0x00) << "no validity runs out before registration";
    EXPECT_ANSWER(Register(), 0, "Ошибок нет");
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds({2027, 6, 19})));
}

// The registration report names the user and the settlement address, which the engineer writes into
// table 18 (fields 7 and 9) first; the register names the field that is missing.
struct OwnerCase {
    const char* what;
    std::u16string user;
    std::u16string address;
    int32_t code;
    const char* description;
};

const OwnerCase kOwnerCases[] = {
    {"no user", u"", kSettlementAddress, 58,
     "Не задано наименование пользователя (поле 7 таблицы 18): без него отчет о регистрации невозможен. "
     "Заполните поле «Пользователь» на странице «Настройки ОФД» и запишите настройки в ККТ"},
    {"no address", kUserName, u"", 59,
     "Не задан адрес расчетов (поле 9 таблицы 18): без него отчет о регистрации невозможен"},
    {"neither: the user is named first", u"", u"", 58,
     "Не задано наименование пользователя (поле 7 таблицы 18): без него отчет о регистрации невозможен. "
     "Заполните поле «Пользователь» на странице «Настройки ОФД» и запишите настройки в ККТ"},
};

TEST_F(RegistrationRefusal, TheUserAndTheSettlementAddressMustBeSet) {
    for (const OwnerCase& c : kOwnerCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(device->ResetToFactory().Number(), 0);
        nameOwner = false;
        if (!c.user.empty())
            WriteText(18, 7, c.user);
        if (!c.address.empty())
            WriteText(18, 9, c.address);
        const DeviceState before = device->State();
        EXPECT_ANSWER(Register(), c.code, c.description);
        EXPECT_EQ(device->State(), before);

        // Registered with both, then one is cleared: a re-registration is refused alike.
        nameOwner = true;
        ASSERT_EQ(Register().code, 0);
        WriteText(18, 7, c.user);
        WriteText(18, 9, c.address);
        nameOwner = false;
        EXPECT_ANSWER(Reregister(2), c.code, c.description);
    }
}

TEST_F(RegistrationRefusal, StateIsCheckedBeforeTheData) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    EXPECT_ANSWER(Reregister(2, u"1", u"2", 0, 500), 11, "Смена открыта, операция невозможна");
}

// A device set up without fiscal drive support answers every drive method with the same refusal.
TEST_F(RegistrationRefusal, ADeviceWithoutFiscalDriveSupportRefusesEveryDriveMethod) {
    ASSERT_EQ(device->SetFNSupported(false).Number(), 0);
    for (const char* method :
         {"FNGetStatus", "FNGetVersion", "FNGetExpirationTime", "FNBuildRegistrationReport",
          "FNBuildReregistrationReport", "FNGetFiscalizationResult", "FNCloseFiscalMode"}) {
        SCOPED_TRACE(method);
        EXPECT_ANSWER(Call(method), 30, "Модель не поддерживает ФН");
    }
    EXPECT_ANSWER(Call("GetECRStatus"), 0, "Ошибок нет");
}

} // namespace
