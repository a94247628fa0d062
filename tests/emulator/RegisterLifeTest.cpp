// The life of a simulated register as an engineer walks it with kktreg: status, registration, results,
// re-registration, closing the shift, closing the fiscal mode and replacing the drive, with the refusal
// a register gives wherever the step does not fit its state.

#include "RegisterFixture.h"

#include <functional>

namespace {

struct LifeStep {
    const char* step;
    std::function<Answer(RegisterFixture&)> act;
    int32_t code;
    const char* description;
    int32_t lifeState; // FNLifeState after the step
    bool shiftOpen;    // FNSessionState after the step
};

Answer Results(RegisterFixture& f) {
    return f.Call("FNGetFiscalizationResult");
}
Answer CloseFiscalMode(RegisterFixture& f) {
    return f.Call("FNCloseFiscalMode");
}
Answer CloseShift(RegisterFixture& f) {
    return f.Call("PrintReportWithCleaning");
}
Answer RegisterWith(RegisterFixture& f) {
    return f.Register();
}
Answer ReregisterWith(RegisterFixture& f, int32_t reason) {
    return f.Reregister(reason, Valid::INN12, Valid::RNM12, 2, 5);
}
Answer OpenShiftWith(RegisterFixture& f) {
    return f.Settings(f.device->OpenShift());
}
Answer ReplaceDriveWith(RegisterFixture& f) {
    return f.Settings(f.device->ReplaceFiscalDrive(u"9961000100009999"));
}

class RegisterLife : public RegisterFixture {
public:
    void ReadDriveState(int32_t& lifeState, int32_t& sessionState) {
        ASSERT_EQ(driver->FNGetStatus(), 0);
        lifeState = driver->FNLifeState();
        sessionState = driver->FNSessionState();
    }
};

constexpr int32_t kSetup = 0x01, kFiscal = 0x03, kClosed = 0x0F;
constexpr const char* kOk = "Ошибок нет";

const LifeStep kLife[] = {
    {"results before any registration", Results, 36, "Регистрация с этим ФН не проводилась", kSetup, false},
    {"re-registration before registration", [](RegisterFixture& f) { return ReregisterWith(f, 1); }, 31,
     "ФН не зарегистрирован", kSetup, false},
    {"closing the fiscal mode before registration", CloseFiscalMode, 31, "ФН не зарегистрирован", kSetup,
     false},
    {"closing a shift that is not open", CloseShift, 10, "Смена не открыта", kSetup, false},
    {"dialog opens a shift", OpenShiftWith, 0, kOk, kSetup, true},
    {"dialog opens a second shift", OpenShiftWith, 11, "Смена открыта, операция невозможна", kSetup, true},
    {"registration with a shift open", RegisterWith, 11, "Смена открыта, операция невозможна", kSetup, true},
    {"closing the shift", CloseShift, 0, kOk, kSetup, false},
    {"registration", RegisterWith, 0, kOk, kFiscal, false},
    {"registration a second time", RegisterWith, 32, "ФН уже зарегистрирован", kFiscal, false},
    {"results of the registration", Results, 0, kOk, kFiscal, false},
    {"dialog opens a shift", OpenShiftWith, 0, kOk, kFiscal, true},
    {"re-registration with a shift open", [](RegisterFixture& f) { return ReregisterWith(f, 2); }, 11,
     "Смена открыта, операция невозможна", kFiscal, true},
    {"closing the fiscal mode with a shift open", CloseFiscalMode, 11, "Смена открыта, операция невозможна",
     kFiscal, true},
    {"closing the shift", CloseShift, 0, kOk, kFiscal, false},
    {"re-registration", [](RegisterFixture& f) { return ReregisterWith(f, 2); }, 0, kOk, kFiscal, false},
    {"closing the fiscal mode", CloseFiscalMode, 0, kOk, kClosed, false},
    {"registration after closing", RegisterWith, 33, "Фискальный режим ФН закрыт, требуется замена ФН",
     kClosed, false},
    {"re-registration after closing", [](RegisterFixture& f) { return ReregisterWith(f, 1); }, 33,
     "Фискальный режим ФН закрыт, требуется замена ФН", kClosed, false},
    {"closing the fiscal mode again", CloseFiscalMode, 33, "Фискальный режим ФН закрыт, требуется замена ФН",
     kClosed, false},
    {"dialog opens a shift on a closed drive", OpenShiftWith, 33,
     "Фискальный режим ФН закрыт, требуется замена ФН", kClosed, false},
    {"results after closing", Results, 0, kOk, kClosed, false},
    {"dialog replaces the drive", ReplaceDriveWith, 0, kOk, kSetup, false},
    {"results on the new drive", Results, 36, "Регистрация с этим ФН не проводилась", kSetup, false},
    {"registration with the new drive", RegisterWith, 0, kOk, kFiscal, false},
};

TEST_F(RegisterLife, EveryStepAnswersAndLeavesTheDriveAsARegisterWould) {
    for (const LifeStep& step : kLife) {
        SCOPED_TRACE(step.step);
        EXPECT_ANSWER(step.act(*this), step.code, step.description);
        int32_t lifeState = -1, sessionState = -1;
        ReadDriveState(lifeState, sessionState);
        EXPECT_EQ(lifeState, step.lifeState);
        EXPECT_EQ(sessionState, step.shiftOpen ? 1 : 0);
    }
}

TEST_F(RegisterLife, EveryDocumentTakesTheNextNumberAndRefusalsTakeNone) {
    uint32_t expected = 0;
    auto lastDocument = [&] {
        EXPECT_EQ(driver->FNGetStatus(), 0);
        return static_cast<uint32_t>(driver->DocumentNumber());
    };
    auto expectNextDocument = [&](const Answer& answer, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(answer.code, 0) << answer.description;
        ++expected;
        EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), expected);
        EXPECT_EQ(lastDocument(), expected);
    };
    ASSERT_EQ(device->OpenShift().Number(), 0);
    EXPECT_EQ(lastDocument(), ++expected) << "the shift opening report";
    expectNextDocument(Call("PrintReportWithCleaning"), "shift closing report");
    EXPECT_NE(Register(Valid::INN, u"0000001234000000").code, 0);
    EXPECT_EQ(lastDocument(), expected);
    expectNextDocument(Register(), "registration");
    expectNextDocument(Reregister(3), "re-registration");
    EXPECT_NE(Reregister(9).code, 0);
    EXPECT_EQ(lastDocument(), expected);
    expectNextDocument(Call("FNCloseFiscalMode"), "closing the fiscal mode");
}

TEST_F(RegisterLife, ClosingTheShiftCountsItAsTheLastClosedShift) {
    for (int32_t shift = 1; shift <= 3; ++shift) {
        ASSERT_EQ(device->OpenShift().Number(), 0);
        EXPECT_ANSWER(Call("PrintReportWithCleaning"), 0, kOk);
        ASSERT_EQ(driver->GetECRStatus(), 0);
        EXPECT_EQ(driver->SessionNumber(), shift);
        EXPECT_EQ(driver->ECRMode(), 1);
    }
}

TEST_F(RegisterLife, ResultsGiveTheLastRegistrationAsItWasMadeNotTheClock) {
    ASSERT_EQ(Register(Valid::INN, Valid::RNM, 1, 0).code, 0);
    now = ToDeviceSeconds({2025, 4, 2, 16, 45, 30});
    ASSERT_EQ(Reregister(4, Valid::INN12, Valid::RNM12, 40, 127).code, 0);
    const int32_t document = driver->DocumentNumber();
    const int32_t sign = driver->FiscalSign();
    now = ToDeviceSeconds({2025, 5, 1, 9, 0, 0});

    ASSERT_EQ(driver->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(Utf8(driver->INN()), Utf8(Valid::INN12));
    EXPECT_EQ(Utf8(driver->KKTRegistrationNumber()), Utf8(Valid::RNM12));
    EXPECT_EQ(driver->TaxType(), 40);
    EXPECT_EQ(driver->WorkMode(), 127);
    EXPECT_EQ(driver->RegistrationReasonCode(), 4);
    EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds({2025, 4, 2})));
    EXPECT_DOUBLE_EQ(driver->Time(), (16 * 3600 + 45 * 60 + 30) / 86400.0);
    EXPECT_EQ(driver->DocumentNumber(), document);
    EXPECT_EQ(driver->FiscalSign(), sign);
}

TEST_F(RegisterLife, TheFirstRegistrationHasReasonCodeZero) {
    driver->SetRegistrationReasonCode(3); // left over from an earlier re-registration form
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(driver->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(driver->RegistrationReasonCode(), 0);
}

TEST_F(RegisterLife, Table18FollowsRegistrationAndReregistration) {
    auto field = [&](int32_t number) {
        driver->SetTableNumber(18);
        driver->SetRowNumber(1);
        driver->SetFieldNumber(number);
        EXPECT_EQ(driver->ReadTable(), 0);
        return Utf8(driver->ValueOfFieldString());
    };
    EXPECT_EQ(field(2), "");
    EXPECT_EQ(field(3), "");
    ASSERT_EQ(Register().code, 0);
    EXPECT_EQ(field(2), Utf8(Valid::INN));
    EXPECT_EQ(field(3), Utf8(Valid::RNM));
    ASSERT_EQ(Reregister(3, Valid::INN12, Valid::RNM12).code, 0);
    EXPECT_EQ(field(2), Utf8(Valid::INN12));
    EXPECT_EQ(field(3), Utf8(Valid::RNM12));
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(Utf8(driver->INN()), Utf8(Valid::INN12));
}

TEST_F(RegisterLife, ReregistrationsAreCountedAndRunOut) {
    ASSERT_EQ(Register().code, 0);
    for (int32_t made = 1; made <= 12; ++made) {
        ASSERT_EQ(Reregister(1 + made % 4).code, 0) << "re-registration " << made;
        ASSERT_EQ(driver->FNGetExpirationTime(), 0);
        EXPECT_EQ(driver->RegistrationNumber(), made);
        EXPECT_EQ(driver->FreeRegistration(), 12 - made);
    }
    EXPECT_ANSWER(Reregister(1), 35, "Исчерпан лимит перерегистраций ФН");
}

TEST_F(RegisterLife, ANewDriveStartsItsOwnCountersAndKeepsTheRegistersTable18) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(Reregister(2).code, 0);
    ASSERT_EQ(Call("FNCloseFiscalMode").code, 0);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);

    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->FreeRegistration(), 12);
    EXPECT_EQ(driver->RegistrationNumber(), 0);
    EXPECT_EQ(Utf8(driver->SerialNumber()), "9961000100005555");
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->DocumentNumber(), 0);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(Utf8(driver->INN()), Utf8(Valid::INN));
}

} // namespace
