// What a re-registration may change and on which drive it works: the owner's INN and the RNM stay those
// of the registration, reason 1 ("Замена ФН") continues the registration on a new drive and only there,
// and the work modes must fit each other and the OFD settings. Register 00107700001234.

#include "RegisterFixture.h"

namespace {

using ReregistrationRules = RegisterFixture;

// Checks two groups of rules by sending prepared data through registration and re-registration and
// comparing code and text. The owner cases run twice, once on the registered drive and once on a
// replacement drive, where reason 1 continues the old registration. Further tests follow a
// replacement through its numbering, validity and stored results. The work mode cases are
// parameters of a second fixture class, so each starts from a fresh register, once for a first
// registration and once for a re-registration.
constexpr const char* kINNDiffers =
    "ИНН пользователя не совпадает с ИНН регистрации ККТ: при смене владельца "
    "нужны закрытие фискального режима и новая регистрация";
constexpr const char* kRNMDiffers = "РНМ не совпадает с РНМ регистрации ККТ";

// The description is a std::string and not a plain pointer because the refusals are joined from a
// fixed text and the registered value.
struct ChangeCase {
    const char* what;
    std::u16string inn;
    std::u16string rnm;
    int32_t code;
    std::string description;
};

// Registered with INN 1234567894 and RNM 0000001234013426. INN 123456789047 with its own RNM
// 0000000077033266 is a valid pair for this register, and the RNM 0000000077001482 is number 77 for
// INN 1234567894.
const ChangeCase kChanges[] = {
    {"the same INN and RNM", Valid::INN, Valid::RNM, 0, "Ошибок нет"},
    {"another owner with his own valid RNM", Valid::INN12, Valid::RNM12, 52,
     std::string(kINNDiffers) + ": зарегистрирован ИНН 1234567894"},
    {"the same owner with another valid RNM", Valid::INN, u"0000000077001482", 53,
     std::string(kRNMDiffers) + ": зарегистрирован РНМ 0000001234013426"},
};

// All cases run on one register. The accepted case makes a further report and the other two must
// leave no trace, so after each the stored results still show the first INN and RNM.
TEST_F(ReregistrationRules, TheOwnerAndTheNumberStayThoseOfTheRegistration) {
    ASSERT_EQ(Register().code, 0);
    for (const ChangeCase& c : kChanges) {
        SCOPED_TRACE(c.what);
        EXPECT_ANSWER(Reregister(3, c.inn, c.rnm), c.code, c.description);
        ASSERT_EQ(driver->FNGetFiscalizationResult(), 0);
        EXPECT_EQ(Utf8(driver->INN()), Utf8(Valid::INN));
        EXPECT_EQ(Utf8(driver->KKTRegistrationNumber()), Utf8(Valid::RNM));
    }
}

// The refusals name the registered INN and RNM although the new drive has no registration yet, so
// the register itself remembers them through the replacement.
TEST_F(ReregistrationRules, TheNewDriveTakesOverTheSameOwnerAndNumberOnly) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(Call("FNCloseFiscalMode").code, 0);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
    for (const ChangeCase& c : kChanges) {
        if (c.code == 0)
            continue; // taken below, once: it changes the drive
        SCOPED_TRACE(c.what);
        EXPECT_ANSWER(Reregister(1, c.inn, c.rnm), c.code, c.description);
    }
    // Comes last because it registers the new drive; after it, reason 1 would be answered with
    // code 50 whatever the INN.
    EXPECT_ANSWER(Reregister(1), 0, "Ошибок нет");
}

// The same INN and RNM pair that a re-registration refuses with 52 is accepted here as a first
// registration, and therefore has reason code 0.
TEST_F(ReregistrationRules, ANewOwnerClosesTheFiscalModeAndRegistersAnewOnANewDrive) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(Call("FNCloseFiscalMode").code, 0);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
    EXPECT_ANSWER(Register(Valid::INN12, Valid::RNM12), 0, "Ошибок нет");
    ASSERT_EQ(driver->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(Utf8(driver->INN()), Utf8(Valid::INN12));
    EXPECT_EQ(driver->RegistrationReasonCode(), 0);
}

// The old drive ends with three documents: registration, re-registration and closing. The new one
// must start at 1 again and count its own validity and reports.
TEST_F(ReregistrationRules, ReplacingTheDriveMakesItsFirstDocumentAndStartsItsFiscalMode) {
    ASSERT_EQ(Register(Valid::INN, Valid::RNM, 1, kAutonomous).code, 0);
    ASSERT_EQ(Reregister(2).code, 0);
    ASSERT_EQ(Call("FNCloseFiscalMode").code, 0);
    AdvanceDays(30);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
    // Two days between installing the drive and its report separate the two dates: installed
    // 17.04.2025, reported 19.04.2025. Validity counted from installation would end on 17.05.2026,
    // not on the 19th.
    AdvanceDays(2);

    EXPECT_ANSWER(Reregister(1, Valid::INN, Valid::RNM, 4, kAutonomous), 0, "Ошибок нет");
    EXPECT_EQ(driver->DocumentNumber(), 1);
    // Kept before the status and results calls, so that the stored sign can be compared with the
    // one the report returned.
    const int32_t sign = driver->FiscalSign();
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), 0x03);
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(Utf8(driver->SerialNumber()), "9961000100005555");
    EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds({2026, 5, 19}))) << "13 months from this report";
    EXPECT_EQ(driver->RegistrationNumber(), 1);
    EXPECT_EQ(driver->FreeRegistration(), 11);
    ASSERT_EQ(driver->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(driver->RegistrationReasonCode(), 1);
    EXPECT_EQ(driver->TaxType(), 4);
    EXPECT_EQ(driver->DocumentNumber(), 1);
    EXPECT_EQ(driver->FiscalSign(), sign);
    SCOPED_TRACE("the same drive a second time");
    EXPECT_ANSWER(Reregister(1), 50, "ФН не заменялся: причина «Замена ФН» невозможна");
}

// Closing the fiscal mode is no precondition of reason 1. The refused attempt with reason 2 does
// not use up the replacement: reason 1 still works after it.
TEST_F(ReregistrationRules, ADriveReplacedWhileItsFiscalModeWasOpenIsTakenOverToo) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
    EXPECT_ANSWER(Reregister(2), 31, "ФН не зарегистрирован");
    EXPECT_ANSWER(Reregister(1), 0, "Ошибок нет");
}

struct ModeCase {
    const char* what;
    int32_t workMode;
    bool ofdInnWritten; // table 18 field 12
    int32_t code;
    const char* description;
};

constexpr const char* kEncryptionOffline = "Шифрование несовместимо с автономным режимом";
constexpr const char* kNoOFDINN = "Не задан ИНН ОФД (поле 12 таблицы 18): без него работа с ОФД невозможна, "
                                  "кроме автономного режима. Заполните поле «ИНН ОФД» на странице «Настройки "
                                  "ОФД» и запишите настройки в ККТ";

// Work mode bits: 1 encryption, 2 autonomous, 4 automatic, 8 services, 16 forms of strict
// accountability, 32 payment agent, 64 bank agent.
const ModeCase kModes[] = {
    {"with an OFD, no mode", 0, true, 0, "Ошибок нет"},
    {"with an OFD, encrypted", 1, true, 0, "Ошибок нет"},
    {"with an OFD, every mode but autonomous", 125, true, 0, "Ошибок нет"},
    {"with an OFD whose INN is empty", 0, false, 55, kNoOFDINN},
    {"encrypted, OFD INN empty", 1, false, 55, kNoOFDINN},
    {"autonomous without OFD INN", 2, false, 0, "Ошибок нет"},
    {"autonomous and automatic", 6, false, 0, "Ошибок нет"},
    {"autonomous and encrypted", 3, false, 54, kEncryptionOffline},
    {"autonomous and encrypted, OFD INN written", 3, true, 54, kEncryptionOffline},
    {"every mode", 127, true, 54, kEncryptionOffline},
};

class WorkModes : public RegisterFixture, public testing::WithParamInterface<ModeCase> {};

// Found by gtest through the namespace of its argument, which is why it stands beside the type. It
// makes a failed case show its name instead of the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.what;
}

TEST_P(WorkModes, RegistrationTakesOnlyModesThatFitTogether) {
    const ModeCase& c = GetParam();
    // Where this is skipped, field 12 stays empty as the fixture leaves it.
    if (c.ofdInnWritten)
        WriteText(18, 12, kOFDINN);
    EXPECT_ANSWER(Register(Valid::INN, Valid::RNM, 1, c.workMode), c.code, c.description);
}

TEST_P(WorkModes, ReregistrationTakesOnlyModesThatFitTogether) {
    const ModeCase& c = GetParam();
    // Registers with the default data while field 12 is still empty, so that only the
    // re-registration below meets the mode under test.
    ASSERT_EQ(Register().code, 0);
    if (c.ofdInnWritten)
        WriteText(18, 12, kOFDINN);
    EXPECT_ANSWER(Reregister(4, Valid::INN, Valid::RNM, 1, c.workMode), c.code, c.description);
}

// Ten cases for two tests give twenty runs, each with its own register.
INSTANTIATE_TEST_SUITE_P(Cases, WorkModes, testing::ValuesIn(kModes));

} // namespace
