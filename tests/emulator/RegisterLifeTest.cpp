// The life of a simulated register as an engineer walks it with kktreg: status, registration, results,
// re-registration, closing the shift, closing the fiscal mode and replacing the drive, with the refusal
// a register gives wherever the step does not fit its state.

#include "RegisterFixture.h"

#include <functional>

namespace {

// Drives a simulated register through its states, mostly by driver calls, with shift opening and
// drive replacement made on the device itself. The step table is one continuous story: a single
// test runs its rows in order on one register, so a row's expected state and document number rest
// on the rows before it, and moving or inserting a row shifts what follows. The other tests each
// start from a fresh fixture and follow one thread: document numbers, shift numbers, stored
// results, table 18 and the registration limit. Driver properties are shared by the calls, so a
// test reads or saves them before the next call replaces them.
struct LifeStep {
    const char* step;
    std::function<Answer(RegisterFixture&)> act;
    int32_t code;
    const char* description;
    int32_t lifeState;     // FNLifeState after the step
    bool shiftOpen;        // FNSessionState after the step
    uint32_t lastDocument; // number of the drive's last document after the step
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
// Gives the member function, whose arguments all have defaults, the one-parameter form that the
// step table stores.
Answer RegisterWith(RegisterFixture& f) {
    return f.Register();
}
// Tax type 2 and work mode 6, which is 2 + 4. The autonomous bit lets the report pass without an
// OFD INN in table 18, so the steps need no OFD setup.
Answer ReregisterWith(RegisterFixture& f, int32_t reason) {
    return f.Reregister(reason, Valid::INN, Valid::RNM, 2, 6); // automatic and autonomous mode
}
// Goes to the device and not through the driver, so the driver's properties know nothing of the
// new shift until a status call is made.
Answer OpenShiftWith(RegisterFixture& f) {
    return f.Settings(f.device->OpenShift());
}
// The number is asked for when the step runs, not when the table is built, so the two replacements
// in the walk each get the suggestion valid at that moment.
Answer ReplaceDriveWith(RegisterFixture& f) {
    return f.Settings(f.device->ReplaceFiscalDrive(f.device->SuggestedFNNumber()));
}

class RegisterLife : public RegisterFixture {
public:
    // Hands its results back through references because a fatal gtest assertion may stand only in
    // a function returning void. If the status call fails, both outputs keep the caller's values.
    void ReadDriveState(int32_t& lifeState, int32_t& sessionState) {
        ASSERT_EQ(driver->FNGetStatus(), 0);
        lifeState = driver->FNLifeState();
        sessionState = driver->FNSessionState();
    }
};

// Life states before registration, after it and after closing the fiscal mode. Each keeps the bits
// of the one before: 0x01, then 0x03, then 0x0F. A new drive starts again at 0x01.
constexpr int32_t kSetup = 0x01, kFiscal = 0x03, kClosed = 0x0F;
constexpr const char* kOk = "Ошибок нет";
constexpr const char* kNotRegistered = "ФН не зарегистрирован";
constexpr const char* kShiftOpen = "Смена открыта, операция невозможна";
constexpr const char* kFiscalModeClosed = "Фискальный режим ФН закрыт, требуется замена ФН";

// Registration, re-registrations, shifts, closing, a new drive taken over by re-registration for reason
// 1, and a second new drive registered anew. Documents carry their numbers from 1 on each drive.
const LifeStep kLife[] = {
    {"results before any registration", Results, 36, "Регистрация с этим ФН не проводилась", kSetup, false,
     0},
    {"re-registration before registration", [](RegisterFixture& f) { return ReregisterWith(f, 2); }, 31,
     kNotRegistered, kSetup, false, 0},
    {"re-registration for a new drive before the register was ever registered",
     [](RegisterFixture& f) { return ReregisterWith(f, 1); }, 51,
     "ККТ не зарегистрирована: для нового ФН нужна регистрация, а не перерегистрация", kSetup, false, 0},
    {"closing the fiscal mode before registration", CloseFiscalMode, 31, kNotRegistered, kSetup, false, 0},
    {"closing a shift that is not open", CloseShift, 10, "Смена не открыта", kSetup, false, 0},
    {"dialog opens a shift before registration", OpenShiftWith, 31, kNotRegistered, kSetup, false, 0},
    {"registration", RegisterWith, 0, kOk, kFiscal, false, 1},
    {"registration a second time", RegisterWith, 32, "ФН уже зарегистрирован", kFiscal, false, 1},
    {"results of the registration", Results, 0, kOk, kFiscal, false, 1},
    {"re-registration for a new drive on the same drive",
     [](RegisterFixture& f) { return ReregisterWith(f, 1); }, 50,
     "ФН не заменялся: причина «Замена ФН» невозможна", kFiscal, false, 1},
    {"dialog opens a shift", OpenShiftWith, 0, kOk, kFiscal, true, 2},
    {"dialog opens a second shift", OpenShiftWith, 11, kShiftOpen, kFiscal, true, 2},
    {"re-registration with a shift open", [](RegisterFixture& f) { return ReregisterWith(f, 4); }, 11,
     kShiftOpen, kFiscal, true, 2},
    {"closing the fiscal mode with a shift open", CloseFiscalMode, 11, kShiftOpen, kFiscal, true, 2},
    {"closing the shift", CloseShift, 0, kOk, kFiscal, false, 3},
    {"re-registration", [](RegisterFixture& f) { return ReregisterWith(f, 4); }, 0, kOk, kFiscal, false, 4},
    {"closing the fiscal mode", CloseFiscalMode, 0, kOk, kClosed, false, 5},
    {"registration after closing", RegisterWith, 33, kFiscalModeClosed, kClosed, false, 5},
    {"re-registration after closing", [](RegisterFixture& f) { return ReregisterWith(f, 2); }, 33,
     kFiscalModeClosed, kClosed, false, 5},
    {"re-registration for a new drive before replacing it",
     [](RegisterFixture& f) { return ReregisterWith(f, 1); }, 33, kFiscalModeClosed, kClosed, false, 5},
    {"closing the fiscal mode again", CloseFiscalMode, 33, kFiscalModeClosed, kClosed, false, 5},
    {"dialog opens a shift on a closed drive", OpenShiftWith, 33, kFiscalModeClosed, kClosed, false, 5},
    {"results after closing", Results, 0, kOk, kClosed, false, 5},
    {"dialog replaces the drive", ReplaceDriveWith, 0, kOk, kSetup, false, 0},
    {"results on the new drive", Results, 36, "Регистрация с этим ФН не проводилась", kSetup, false, 0},
    {"dialog opens a shift on the new drive", OpenShiftWith, 31, kNotRegistered, kSetup, false, 0},
    {"re-registration for another reason on the new drive",
     [](RegisterFixture& f) { return ReregisterWith(f, 3); }, 31, kNotRegistered, kSetup, false, 0},
    {"re-registration for the new drive", [](RegisterFixture& f) { return ReregisterWith(f, 1); }, 0, kOk,
     kFiscal, false, 1},
    {"results on the new drive after its re-registration", Results, 0, kOk, kFiscal, false, 1},
    {"dialog opens a shift on the re-registered drive", OpenShiftWith, 0, kOk, kFiscal, true, 2},
    {"closing that shift", CloseShift, 0, kOk, kFiscal, false, 3},
    {"closing the fiscal mode of the new drive", CloseFiscalMode, 0, kOk, kClosed, false, 4},
    {"dialog replaces the drive once more", ReplaceDriveWith, 0, kOk, kSetup, false, 0},
    {"registration anew with the third drive", RegisterWith, 0, kOk, kFiscal, false, 1},
};

// On the first drive the accepted steps number their documents 1 registration, 2 shift opening, 3
// shift closing, 4 re-registration, 5 closing the fiscal mode. A refusal in between repeats the
// number and state of the row above it, and replacing the drive brings the number back to 0.
TEST_F(RegisterLife, EveryStepAnswersAndLeavesTheDriveAsARegisterWould) {
    for (const LifeStep& step : kLife) {
        SCOPED_TRACE(step.step);
        EXPECT_ANSWER(step.act(*this), step.code, step.description);
        // No row expects -1, so a failed status call shows up in the comparisons below as well.
        int32_t lifeState = -1, sessionState = -1;
        // Must follow the step: this status call also refreshes the document number compared
        // below, which would otherwise be whatever an earlier driver call left there.
        ReadDriveState(lifeState, sessionState);
        EXPECT_EQ(lifeState, step.lifeState);
        EXPECT_EQ(sessionState, step.shiftOpen ? 1 : 0);
        EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), step.lastDocument);
    }
}

// Keeps its own count beside the drive's and raises it only for accepted reports, ending at 5 with
// the closing of the fiscal mode.
TEST_F(RegisterLife, EveryDocumentTakesTheNextNumberAndRefusalsTakeNone) {
    uint32_t expected = 0;
    // Asks the drive afresh instead of trusting the property left by the last call. The check is
    // non-fatal because the lambda returns a value.
    auto lastDocument = [&] {
        EXPECT_EQ(driver->FNGetStatus(), 0);
        return static_cast<uint32_t>(driver->DocumentNumber());
    };
    // The report has already been made when this body starts, since it is the argument. The number
    // is compared twice: as the report's own call left it, then as a new status call gives it.
    auto expectNextDocument = [&](const Answer& answer, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(answer.code, 0) << answer.description;
        // Comes after the fatal check, so a refused report leaves the count as it was.
        ++expected;
        EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), expected);
        EXPECT_EQ(lastDocument(), expected);
    };
    // The RNM has 16 digits but a wrong check part: for this INN and serial number it would end in
    // 013426. The drive must still stand at 0 documents.
    EXPECT_NE(Register(Valid::INN, u"0000001234000000").code, 0);
    EXPECT_EQ(lastDocument(), expected);
    expectNextDocument(Register(), "registration");
    ASSERT_EQ(device->OpenShift().Number(), 0);
    // The shift was opened on the device, so there is no driver answer to check, yet its report
    // takes number 2 all the same.
    EXPECT_EQ(lastDocument(), ++expected) << "the shift opening report";
    expectNextDocument(Call("PrintReportWithCleaning"), "shift closing report");
    expectNextDocument(Reregister(3), "re-registration");
    // Reason 9 lies outside 1 to 4, so the last document stays number 4.
    EXPECT_NE(Reregister(9).code, 0);
    EXPECT_EQ(lastDocument(), expected);
    expectNextDocument(Call("FNCloseFiscalMode"), "closing the fiscal mode");
}

// Three shifts are opened and closed in turn, and after each closing the status must give that
// shift's number: 1, 2, 3. The status call is needed before the session number and mode are read.
TEST_F(RegisterLife, ClosingTheShiftCountsItAsTheLastClosedShift) {
    ASSERT_EQ(Register().code, 0);
    for (int32_t shift = 1; shift <= 3; ++shift) {
        ASSERT_EQ(device->OpenShift().Number(), 0);
        EXPECT_ANSWER(Call("PrintReportWithCleaning"), 0, kOk);
        ASSERT_EQ(driver->GetECRStatus(), 0);
        EXPECT_EQ(driver->SessionNumber(), shift);
        EXPECT_EQ(driver->ECRMode(), 1);
    }
}

// Two registrations with different data and three different clock times tell the stored record of
// the second from the first one and from the present moment.
TEST_F(RegisterLife, ResultsGiveTheLastRegistrationAsItWasMadeNotTheClock) {
    ASSERT_EQ(Register(Valid::INN, Valid::RNM, 1, kAutonomous).code, 0);
    now = ToDeviceSeconds({2025, 4, 2, 16, 45, 30});
    // Work mode 126 is 127 without the encryption bit, the one that does not go with autonomous
    // mode.
    ASSERT_EQ(Reregister(4, Valid::INN, Valid::RNM, 40, 126).code, 0);
    // Saved now, because the results call below writes into the same properties and the comparison
    // would otherwise have nothing independent to hold against.
    const int32_t document = driver->DocumentNumber();
    const int32_t sign = driver->FiscalSign();
    // Moved on by a month, so results dated by the clock would give 1 May instead of 2 April.
    now = ToDeviceSeconds({2025, 5, 1, 9, 0, 0});

    ASSERT_EQ(driver->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(Utf8(driver->INN()), Utf8(Valid::INN));
    EXPECT_EQ(Utf8(driver->KKTRegistrationNumber()), Utf8(Valid::RNM));
    EXPECT_EQ(driver->TaxType(), 40);
    EXPECT_EQ(driver->WorkMode(), 126);
    EXPECT_EQ(driver->RegistrationReasonCode(), 4);
    EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds({2025, 4, 2})));
    // Time is the fraction of a day: 16:45:30 is 60330 seconds, and 60330 / 86400 is about 0.698.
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
    // Leaves the value in the driver's properties. Which of the two value properties to read
    // depends on the field, so the two lambdas below differ only in that.
    auto select = [&](int32_t number) {
        driver->SetTableNumber(18);
        driver->SetRowNumber(1);
        driver->SetFieldNumber(number);
        EXPECT_EQ(driver->ReadTable(), 0);
    };
    auto text = [&](int32_t number) {
        select(number);
        return Utf8(driver->ValueOfFieldString());
    };
    auto integer = [&](int32_t number) {
        select(number);
        return driver->ValueOfFieldInteger();
    };
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(text(3), "");
    ASSERT_EQ(Register(Valid::INN12, Valid::RNM12, 5, kAutonomous).code, 0);
    EXPECT_EQ(text(2), Utf8(Valid::INN12));
    EXPECT_EQ(text(3), Utf8(Valid::RNM12));
    EXPECT_EQ(integer(5), 5);
    EXPECT_EQ(integer(6), kAutonomous);
    // Tax type and work mode both change, so fields 5 and 6 must follow the newer report, while
    // the INN stays that of the registration.
    ASSERT_EQ(Reregister(3, Valid::INN12, Valid::RNM12, 33, 18).code, 0);
    EXPECT_EQ(text(2), Utf8(Valid::INN12));
    EXPECT_EQ(integer(5), 33);
    EXPECT_EQ(integer(6), 18);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(Utf8(driver->INN()), Utf8(Valid::INN12));
}

// A drive takes 12 registration reports, the registration counted as the first: 11 re-registrations.
TEST_F(RegisterLife, ReregistrationsAreCountedAndRunOut) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->RegistrationNumber(), 1);
    EXPECT_EQ(driver->FreeRegistration(), 11);
    for (int32_t made = 2; made <= 12; ++made) {
        // The reason runs through 4, 2, 3 and round again (made = 2 gives 2 + 2, made = 3 gives 2
        // + 0). It never becomes 1, which is refused on a drive that was not replaced.
        ASSERT_EQ(Reregister(2 + made % 3).code, 0) << "report " << made;
        ASSERT_EQ(driver->FNGetExpirationTime(), 0);
        EXPECT_EQ(driver->RegistrationNumber(), made);
        EXPECT_EQ(driver->FreeRegistration(), 12 - made);
    }
    // This would be report 13. Reason 4 was accepted in the loop, so only the used-up count can
    // refuse it.
    EXPECT_ANSWER(Reregister(4), 35, "Исчерпан лимит перерегистраций ФН");
}

// The first drive has used 2 of its 12 registration reports, so 12 free and number 0 afterwards
// can only belong to the new drive. The INN, by contrast, is kept by the register and outlives the
// replacement.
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
