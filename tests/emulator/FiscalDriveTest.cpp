// The fiscal drive's status, version and validity, its warnings as the validity runs out, and its
// fiscal signs.

#include "RegisterFixture.h"

#include <functional>
#include <set>

namespace {

using FiscalDrive = RegisterFixture;

TEST_F(FiscalDrive, ANewDriveIsInItsSetUpPhaseWithNoDocument) {
    EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
    EXPECT_EQ(driver->FNLifeState(), 0x01);
    EXPECT_EQ(driver->FNCurrentDocument(), 0);
    EXPECT_EQ(driver->FNDocumentData(), 0);
    EXPECT_EQ(driver->FNSessionState(), 0);
    EXPECT_EQ(driver->FNWarningFlags(), 0);
    EXPECT_EQ(driver->Date(), 0.0);
    EXPECT_EQ(driver->Time(), 0.0);
    EXPECT_EQ(Utf8(driver->SerialNumber()), "9961000100004321");
    EXPECT_EQ(driver->DocumentNumber(), 0);

    EXPECT_ANSWER(Call("FNGetVersion"), 0, "Ошибок нет");
    EXPECT_EQ(Utf8(driver->FNSoftVersion()), "КФ-1.07.2");
    EXPECT_EQ(driver->FNSoftType(), 1);
}

TEST_F(FiscalDrive, StatusDateAndTimeAreThoseOfTheLastDocumentNotTheClock) {
    now = ToDeviceSeconds({2025, 3, 18, 11, 30, 5});
    ASSERT_EQ(Register().code, 0);
    now = ToDeviceSeconds({2025, 3, 20, 8, 0, 0});
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds({2025, 3, 18})));
    EXPECT_DOUBLE_EQ(driver->Time(), (11 * 3600 + 30 * 60 + 5) / 86400.0);
    EXPECT_EQ(driver->DocumentNumber(), 1);
}

// The factory drive is of 13 months, installed 18.03.2025.
TEST_F(FiscalDrive, ValidityRunsFromInstallationAndAgainFromRegistration) {
    EXPECT_ANSWER(Call("FNGetExpirationTime"), 0, "Ошибок нет");
    EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds({2026, 4, 18})));
    EXPECT_EQ(driver->FreeRegistration(), 12);
    EXPECT_EQ(driver->RegistrationNumber(), 0);
    EXPECT_EQ(Utf8(driver->SerialNumber()), "9961000100004321");

    AdvanceDays(10);
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds({2026, 4, 28})));
}

// A drive's validity is its model's months, counted in calendar months; a day the last month lacks
// becomes that month's last day.
struct ModelCase {
    FNModel model;
    CivilTime installed;
    CivilTime lastDay;
};

const ModelCase kModels[] = {
    {FNModel::Months13, {2025, 3, 18, 10, 15}, {2026, 4, 18}},
    {FNModel::Months15, {2025, 3, 18, 10, 15}, {2026, 6, 18}},
    {FNModel::Months36, {2025, 3, 18, 10, 15}, {2028, 3, 18}},
    {FNModel::Months13, {2025, 1, 31, 9, 0}, {2026, 2, 28}},
    {FNModel::Months36, {2024, 2, 29, 9, 0}, {2027, 2, 28}},
    {FNModel::Months15, {2026, 11, 30, 9, 0}, {2028, 2, 29}},
};

TEST_F(FiscalDrive, EachModelIsValidForItsMonthsAndWarnsAndRefusesByThem) {
    for (const ModelCase& c : kModels) {
        SCOPED_TRACE(static_cast<int>(c.model));
        SCOPED_TRACE(ToIsoText(ToDeviceSeconds(c.installed)));
        now = ToDeviceSeconds(c.installed);
        ASSERT_EQ(device->ResetToFactory(c.model).Number(), 0);
        ASSERT_EQ(driver->FNGetExpirationTime(), 0);
        EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds(c.lastDay)));
        ASSERT_EQ(Register().code, 0);
        ASSERT_EQ(driver->FNGetExpirationTime(), 0);
        EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds(c.lastDay))) << "registered the same day";

        now = ToDeviceSeconds(c.lastDay) - 31 * kSecondsPerDay + 3600;
        ASSERT_EQ(driver->FNGetStatus(), 0);
        EXPECT_EQ(driver->FNWarningFlags(), 0x00);
        now += kSecondsPerDay;
        ASSERT_EQ(driver->FNGetStatus(), 0);
        EXPECT_EQ(driver->FNWarningFlags(), 0x02);
        now = ToDeviceSeconds(c.lastDay) - 3 * kSecondsPerDay;
        ASSERT_EQ(driver->FNGetStatus(), 0);
        EXPECT_EQ(driver->FNWarningFlags(), 0x03);
        now = ToDeviceSeconds(c.lastDay) + kSecondsPerDay - 1;
        EXPECT_ANSWER(Reregister(2), 0, "Ошибок нет");
        now += 1;
        EXPECT_ANSWER(Reregister(3), 34, "Истек срок действия ФН");
    }
}

TEST_F(FiscalDrive, AReplacementDriveIsOfTheChosenModel) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(Call("FNCloseFiscalMode").code, 0);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555", FNModel::Months36).Number(), 0);
    EXPECT_EQ(device->State().fiscalDrive.model, FNModel::Months36);
    ASSERT_EQ(driver->FNGetExpirationTime(), 0);
    EXPECT_EQ(driver->Date(), DatePartOf(ToDeviceSeconds({2028, 3, 18})));
}

// A drive that waited in its box before registration lost none of its validity: until it is registered,
// FNGetExpirationTime reads the last day it would have if registered today, no validity warning is set,
// and registering it is not refused. Each drive went in 18.03.2025 and waited longer than its months.
struct WaitedDrive {
    FNModel model;
    CivilTime today;
    CivilTime lastDay;
};

const WaitedDrive kWaitedDrives[] = {
    {FNModel::Months13, {2026, 5, 18, 9, 0}, {2027, 6, 18}},  // 14 months
    {FNModel::Months15, {2026, 7, 18, 9, 0}, {2027, 10, 18}}, // 16 months
    {FNModel::Months36, {2028, 4, 18, 9, 0}, {2031, 4, 18}},  // 37 months
};

TEST_F(FiscalDrive, ADriveThatWaitedBeforeRegistrationShowsTheValidityItWouldGetToday) {
    for (const WaitedDrive& c : kWaitedDrives) {
        SCOPED_TRACE(static_cast<int>(c.model));
        now = ToDeviceSeconds({2025, 3, 18, 10, 15});
        ASSERT_EQ(device->ResetToFactory(c.model).Number(), 0);
        now = ToDeviceSeconds(c.today);
        EXPECT_ANSWER(Call("FNGetExpirationTime"), 0, "Ошибок нет");
        EXPECT_EQ(ToTheSecond(driver->Date()), ToIsoText(ToDeviceSeconds(c.lastDay)));
        ASSERT_EQ(driver->FNGetStatus(), 0);
        EXPECT_EQ(driver->FNWarningFlags(), 0x00);
        EXPECT_ANSWER(Register(), 0, "Ошибок нет");
        ASSERT_EQ(driver->FNGetExpirationTime(), 0);
        EXPECT_EQ(ToTheSecond(driver->Date()), ToIsoText(ToDeviceSeconds(c.lastDay)));
    }
}

struct WarningCase {
    int daysBeforeEnd; // negative: past the last valid day
    int32_t flags;
};

// Bit 1 (02h): 30 days of validity or less left; bit 0 (01h): 3 days or less, replace urgently. Past
// the last valid day both stay set; there is no bit of its own for it.
const WarningCase kWarnings[] = {
    {31, 0x00}, {30, 0x02}, {4, 0x02}, {3, 0x03}, {0, 0x03}, {-1, 0x03},
};

TEST_F(FiscalDrive, WarningFlagsGrowAsTheValidityRunsOut) {
    ASSERT_EQ(Register().code, 0);
    const DeviceSeconds lastDay = device->State().fiscalDrive.validUntil;
    for (const WarningCase& c : kWarnings) {
        SCOPED_TRACE(c.daysBeforeEnd);
        now = lastDay + 10 * 3600 - c.daysBeforeEnd * kSecondsPerDay;
        ASSERT_EQ(driver->FNGetStatus(), 0);
        EXPECT_EQ(driver->FNWarningFlags(), c.flags);
    }
}

TEST_F(FiscalDrive, SessionStateFollowsTheShift) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNSessionState(), 1);
}

// Two registers in the same state given the same document at the same moment sign it alike: the sign
// depends on the document, not on chance.
TEST_F(FiscalDrive, TheSameDocumentGetsTheSameSign) {
    ASSERT_EQ(Register().code, 0);
    const int32_t sign = driver->FiscalSign();

    TempFolder otherFolder;
    EmulatorOptions options = Options();
    options.dataFolder = otherFolder.Path();
    TQuorvel twin(std::make_unique<SimulatedRegister>(options));
    for (const auto& [field, text] : {std::pair{7, kUserName}, std::pair{9, kSettlementAddress}}) {
        twin.SetTableNumber(18);
        twin.SetRowNumber(1);
        twin.SetFieldNumber(field);
        twin.SetValueOfFieldString(text);
        ASSERT_EQ(twin.WriteTable(), 0);
    }
    twin.SetINN(Valid::INN);
    twin.SetKKTRegistrationNumber(Valid::RNM);
    twin.SetTaxType(1);
    twin.SetWorkMode(kAutonomous);
    ASSERT_EQ(twin.FNBuildRegistrationReport(), 0);
    EXPECT_EQ(twin.FiscalSign(), sign);

    ASSERT_EQ(driver->FNGetFiscalizationResult(), 0);
    EXPECT_EQ(driver->FiscalSign(), sign);
}

// Register 00107700001234 at 18.03.2025 10:15:00, document 1 each time: only the INN and RNM differ.
TEST_F(FiscalDrive, TheSignDependsOnWhatTheDocumentSays) {
    ASSERT_EQ(Register(Valid::INN, Valid::RNM).code, 0);
    const int32_t sign = driver->FiscalSign();
    ASSERT_EQ(device->ResetToFactory().Number(), 0);
    ASSERT_EQ(Register(Valid::INN12, Valid::RNM12).code, 0);
    EXPECT_EQ(driver->DocumentNumber(), 1);
    EXPECT_NE(driver->FiscalSign(), sign);
    ASSERT_EQ(device->ResetToFactory().Number(), 0);
    ASSERT_EQ(Register(Valid::INN, Valid::RNM, 2).code, 0);
    EXPECT_NE(driver->FiscalSign(), sign) << "another tax system";
    ASSERT_EQ(device->ResetToFactory().Number(), 0);
    ASSERT_EQ(Register(Valid::INN, Valid::RNM).code, 0);
    EXPECT_EQ(driver->FiscalSign(), sign) << "the same document again";
}

TEST_F(FiscalDrive, SignsSpreadOverTheWhole32BitRange) {
    ASSERT_EQ(Register().code, 0);
    std::set<uint32_t> signs;
    bool high = false, low = false;
    for (int shift = 0; shift < 32; ++shift) {
        ASSERT_EQ(device->OpenShift().Number(), 0);
        ASSERT_EQ(driver->PrintReportWithCleaning(), 0);
        const auto sign = static_cast<uint32_t>(driver->FiscalSign());
        signs.insert(sign);
        (sign >= 0x80000000u ? high : low) = true;
    }
    EXPECT_TRUE(high) << "no sign of 2^31 or above";
    EXPECT_TRUE(low) << "no sign below 2^31";
    EXPECT_EQ(signs.size(), 32u) << "consecutive documents share a sign";
}

TEST_F(FiscalDrive, PaperOutRefusesOpeningAShiftItsReportIsPrinted) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->SetFault(SimulatedFault::PaperOut).Number(), 0);
    const DeviceState before = device->State();
    EXPECT_ANSWER(Settings(device->OpenShift()), 3, "Нет бумаги");
    EXPECT_EQ(device->State(), before);
}

TEST_F(FiscalDrive, AReplacementNumberMustBeSixteenDigitsAndNoShiftOpen) {
    for (const std::u16string number : {u"996100010000432", u"99610001000043210", u"996100010000432A", u""}) {
        SCOPED_TRACE(Utf8(number));
        EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(number)), 37, "Неверный номер ФН: нужно 16 цифр");
    }
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100004322")), 11,
                  "Смена открыта, операция невозможна");
    EXPECT_EQ(Utf8(device->State().fiscalDrive.serialNumber), "9961000100004321");
}

// With fiscal drive support switched off, nothing that makes a drive document goes: each answers 30 and
// the drive's document number stays. Registered (autonomous) first; the shift is opened before support is
// switched off where closing it is tried.
struct UnsupportedAction {
    const char* what;
    bool shiftOpen;
    std::function<Answer(RegisterFixture&)> act;
};

const UnsupportedAction kUnsupported[] = {
    {"closing the shift", true, [](RegisterFixture& f) { return f.Call("PrintReportWithCleaning"); }},
    {"opening a shift", false, [](RegisterFixture& f) { return f.Settings(f.device->OpenShift()); }},
    {"registration", false, [](RegisterFixture& f) { return f.Register(); }},
    {"re-registration", false, [](RegisterFixture& f) { return f.Reregister(2); }},
    {"closing the fiscal mode", false, [](RegisterFixture& f) { return f.Call("FNCloseFiscalMode"); }},
    {"the drive's status", false, [](RegisterFixture& f) { return f.Call("FNGetStatus"); }},
};

TEST_F(FiscalDrive, WithoutDriveSupportNoDriveDocumentIsMade) {
    for (const UnsupportedAction& action : kUnsupported) {
        SCOPED_TRACE(action.what);
        ASSERT_EQ(device->ResetToFactory().Number(), 0);
        ASSERT_EQ(Register().code, 0);
        if (action.shiftOpen) {
            ASSERT_EQ(device->OpenShift().Number(), 0);
        }
        ASSERT_EQ(device->SetFNSupported(false).Number(), 0);
        const DeviceState before = device->State();
        EXPECT_ANSWER(action.act(*this), 30, "Модель не поддерживает ФН");
        EXPECT_EQ(device->State(), before);
    }
}

// Shift numbers belong to the drive: registered, two shifts on drive 9961000100004321, then drive
// 9961000100005555 goes in and its first shift is shift 1.
TEST_F(FiscalDrive, AReplacementDriveNumbersItsShiftsFromOne) {
    ASSERT_EQ(Register().code, 0);
    for (int shift = 0; shift < 2; ++shift) {
        ASSERT_EQ(device->OpenShift().Number(), 0);
        ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    }
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->SessionNumber(), 2);
    ASSERT_EQ(Call("FNCloseFiscalMode").code, 0);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->SessionNumber(), 0);
    ASSERT_EQ(Reregister(1).code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->SessionNumber(), 1);
}

// A drive taken out keeps all it holds and goes back into its register as it was: registered with the
// OFD, one shift closed and the documents still owed, drive 9961000100004321 makes room for drive
// 9961000100005555 and comes back to finish.
TEST_F(FiscalDrive, ADriveTakenOutGoesBackAsItWas) {
    ASSERT_EQ(RegisterWithOFD().code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    const FiscalDriveState taken = device->State().fiscalDrive;
    EXPECT_EQ(taken.unconfirmedDocuments, 3u);

    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->SessionNumber(), 0);
    EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100005555")), 57,
                  "Этот ФН уже установлен в ККТ: ФН 9961000100005555");

    Start(); // kept across a restart
    EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100004321")), 0, "Ошибок нет");
    EXPECT_EQ(device->State().fiscalDrive, taken);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNLifeState(), 0x03);
    EXPECT_EQ(driver->DocumentNumber(), 3);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->SessionNumber(), 1) << "its own last closed shift";
    ASSERT_EQ(Call("FNGetFiscalizationResult").code, 0);
    EXPECT_EQ(Utf8(driver->KKTRegistrationNumber()), Utf8(Valid::RNM));
    // The unregistered drive waits as it was, too.
    EXPECT_EQ(device->State().removedDrives.size(), 1u);
    EXPECT_EQ(device->State().removedDrives[0].drive.phase, FNPhase::Setup);
    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 0, "Ошибок нет");

    ASSERT_EQ(device->ResetToFactory().Number(), 0);
    EXPECT_TRUE(device->State().removedDrives.empty()) << "a register as it left the factory";
}

// A drive belongs to the registration it was made with: after the register is registered anew for
// another owner (INN 123456789047, RNM 0000000077033266), the old owner's drive does not go back in.
TEST_F(FiscalDrive, ADriveRegisteredWithAnotherRegistrationIsRefused) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(Call("FNCloseFiscalMode").code, 0);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
    ASSERT_EQ(Register(Valid::INN12, Valid::RNM12).code, 0);
    const DeviceState before = device->State();
    EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100004321")), 56,
                  "ФН зарегистрирован в другой ККТ: нужен другой ФН: ФН 9961000100004321 зарегистрирован с "
                  "РНМ 0000001234013426");
    EXPECT_EQ(device->State(), before);
}

// A drive put back must leave a state the register loads again at its next start. Registered with tax
// system 1 in autonomous mode, drive 9961000100004321 makes room for drive 9961000100005555, which takes
// over the registration by a re-registration for reason 1 with other data; the old drive then holds a
// registration the register no longer has, and is refused, the state kept as it was.
struct ChangedRegistration {
    const char* what;
    int32_t taxType;
    int32_t workMode;
    const char* detail;
};

const ChangedRegistration kChangedRegistrations[] = {
    {"another tax system", 2, kAutonomous,
     "ФН 9961000100004321 зарегистрирован с системой налогообложения 1 и режимом работы 2, а ККТ "
     "перерегистрирована с системой налогообложения 2 и режимом работы 2"},
    {"another work mode", 1, kAutonomous | 0x04,
     "ФН 9961000100004321 зарегистрирован с системой налогообложения 1 и режимом работы 2, а ККТ "
     "перерегистрирована с системой налогообложения 1 и режимом работы 6"},
};

TEST_F(FiscalDrive, ADriveWhoseRegistrationTheRegisterNoLongerHasIsRefusedAndTheStateSurvives) {
    for (const ChangedRegistration& c : kChangedRegistrations) {
        SCOPED_TRACE(c.what);
        Stop();
        std::filesystem::remove(StatePath());
        Start();
        ASSERT_EQ(Register().code, 0);
        ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
        ASSERT_EQ(Reregister(1, Valid::INN, Valid::RNM, c.taxType, c.workMode).code, 0);
        const DeviceState before = device->State();

        EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100004321")), 56,
                      std::string("ФН зарегистрирован в другой ККТ: нужен другой ФН: ") + c.detail);
        EXPECT_EQ(device->State(), before);
        Start();
        EXPECT_EQ(Utf8(device->StateFileNotice()), "");
        EXPECT_EQ(device->State(), before);
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "emulator-state.damaged-1.json"));
        EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
        EXPECT_TRUE(reports.empty());
    }
}

// The register keeps 32 drives taken out with what they hold; the 33rd replacement forgets the contents
// of the drive taken out first (9961000100004321) and keeps only its number, which is then refused like
// the number of any drive whose contents were not kept. The next drive taken out still goes back.
TEST_F(FiscalDrive, TheDrivesTakenOutAreKeptUpTo32AndTheFirstIsForgottenThen) {
    ASSERT_EQ(Register().code, 0);
    for (int i = 0; i < 33; ++i)
        ASSERT_EQ(device->ReplaceFiscalDrive(FromUtf8(std::to_string(9961000100010000 + i))).Number(), 0)
            << i;
    ASSERT_EQ(device->State().removedDrives.size(), 32u);
    EXPECT_EQ(device->State().removedDrives.front().drive.serialNumber, u"9961000100010000");
    EXPECT_EQ(device->State().usedDriveNumbers, std::vector<std::u16string>{u"9961000100004321"});
    EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100004321")), 56,
                  "ФН зарегистрирован в другой ККТ: нужен другой ФН: ФН 9961000100004321 снят с ККТ без "
                  "сохранения его данных");

    Start();
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(device->State().removedDrives.size(), 32u);
    EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100010000")), 0, "Ошибок нет");
    EXPECT_EQ(device->State().removedDrives.size(), 32u) << "the drive put back leaves the list";
    EXPECT_EQ(device->State().removedDrives.back().drive.serialNumber, u"9961000100010032")
        << "the drive taken out last is the newest";
    EXPECT_EQ(device->State().usedDriveNumbers.size(), 1u);
}

// Drives taken out stay in the state file with all they hold, and a restart reads them as they are: the
// file is not taken for a damaged one, whatever the register went through after they left it.
struct TakenOut {
    const char* what;
    std::function<void(RegisterFixture&)> history;
};

const TakenOut kTakenOut[] = {
    {"a new drive taken out unregistered",
     [](RegisterFixture& r) { ASSERT_EQ(r.device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0); }},
    {"a registered drive taken out with documents owed to the OFD",
     [](RegisterFixture& r) {
         ASSERT_EQ(r.RegisterWithOFD().code, 0);
         ASSERT_EQ(r.device->OpenShift().Number(), 0);
         ASSERT_EQ(r.Call("PrintReportWithCleaning").code, 0);
         ASSERT_EQ(r.device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
     }},
    // The old owner's drive keeps the old owner's registration (INN 1234567894), while table 18 names
    // the new owner (INN 123456789047).
    {"the old owner's drive taken out and the register registered for a new owner",
     [](RegisterFixture& r) {
         ASSERT_EQ(r.Register().code, 0);
         ASSERT_EQ(r.Call("FNCloseFiscalMode").code, 0);
         ASSERT_EQ(r.device->ReplaceFiscalDrive(u"9961000100005555").Number(), 0);
         ASSERT_EQ(r.Register(Valid::INN12, Valid::RNM12).code, 0);
     }},
};

TEST_F(FiscalDrive, ARestartReadsTheDrivesTakenOutAsTheyAre) {
    for (const TakenOut& c : kTakenOut) {
        SCOPED_TRACE(c.what);
        Stop();
        std::filesystem::remove(StatePath());
        Start();
        c.history(*this);
        const DeviceState before = device->State();
        ASSERT_FALSE(before.removedDrives.empty());
        Start();
        EXPECT_EQ(Utf8(device->StateFileNotice()), "");
        EXPECT_EQ(device->State(), before);
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "emulator-state.damaged-1.json"));
        EXPECT_ANSWER(Call("FNGetStatus"), 0, "Ошибок нет");
        EXPECT_TRUE(reports.empty());
    }
}

// Drives taken out under a state file of format 1 to 3 left only their numbers; what they held is gone.
TEST_F(FiscalDrive, ADriveTakenOutBeforeDrivesKeptTheirContentsIsRefused) {
    RestartWith([](DeviceState& state) { state.usedDriveNumbers = {u"9961000100000007"}; });
    EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100000007")), 56,
                  "ФН зарегистрирован в другой ККТ: нужен другой ФН: ФН 9961000100000007 снят с ККТ без "
                  "сохранения его данных");
}

TEST_F(FiscalDrive, TheOfferedNumberSkipsNumbersThisRegisterHad) {
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100004322").Number(), 0);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100004323").Number(), 0);
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100004320").Number(), 0);
    EXPECT_EQ(Utf8(device->SuggestedFNNumber()), "9961000100004324");
}

TEST_F(FiscalDrive, TheNextDriveNumberIsOfferedAfterThePresentOne) {
    EXPECT_EQ(Utf8(device->SuggestedFNNumber()), "9961000100004322");
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9961000100009999").Number(), 0);
    EXPECT_EQ(Utf8(device->SuggestedFNNumber()), "9961000100010000");
    ASSERT_EQ(device->ReplaceFiscalDrive(u"9999999999999999").Number(), 0);
    EXPECT_EQ(Utf8(device->SuggestedFNNumber()), "0000000000000000");
}

} // namespace
