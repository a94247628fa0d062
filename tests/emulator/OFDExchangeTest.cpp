// The drive's documents wait for the OFD's receipt unless the register works in autonomous mode: a
// closed drive stays in phase 07h until every document is confirmed, and an old unconfirmed document
// raises warning bit 3. With the OFD's server set in table 19 and the OFD not made silent, its replies
// come by themselves a minute after the newest document; otherwise the settings dialog stands for them
// (DeliverToOFD).

#include "RegisterFixture.h"

#include <functional>

namespace {

class OFDExchange : public RegisterFixture {
public:
    uint32_t Unconfirmed() const { return device->State().fiscalDrive.unconfirmedDocuments; }
    int32_t LifeState() {
        EXPECT_EQ(driver->FNGetStatus(), 0);
        return driver->FNLifeState();
    }
    int32_t Warnings() {
        EXPECT_EQ(driver->FNGetStatus(), 0);
        return driver->FNWarningFlags();
    }
};

// With the OFD's server set (ofd.example.ru), the register's documents are confirmed without anybody's
// help: a minute after the newest of them, counted on the register's clock.
class OFDLink : public OFDExchange {
public:
    void SetUp() override {
        OFDExchange::SetUp();
        WriteText(19, 1, u"ofd.example.ru");
    }
};

TEST_F(OFDLink, DocumentsAreConfirmedAMinuteAfterTheNewest) {
    ASSERT_EQ(RegisterWithOFD().code, 0); // 18.03.2025 10:15:00
    now += 30;
    ASSERT_EQ(device->OpenShift().Number(), 0);
    now += kOFDReplySeconds - 1;
    EXPECT_EQ(LifeState(), 0x03);
    EXPECT_EQ(Unconfirmed(), 2u) << "the shift's report is 59 seconds old";
    now += 1;
    EXPECT_EQ(LifeState(), 0x03);
    EXPECT_EQ(Unconfirmed(), 0u);

    // Thirty days later nothing is blocked: the link kept up.
    AdvanceDays(30);
    EXPECT_ANSWER(Call("PrintReportWithCleaning"), 0, "Ошибок нет");
    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 0, "Ошибок нет");
    EXPECT_EQ(LifeState(), 0x07) << "its closing report waits a minute too";
    now += kOFDReplySeconds;
    EXPECT_EQ(LifeState(), 0x0F);
}

// The register's clock off the computer's UTC time, by the computer's time zone or by the engineer's
// setting: the OFD's minute is still counted on the register's clock, both when the register is called
// and when the dialog's switch brings the link back.
struct ClockOffUTC {
    const char* what;
    int64_t localOffset;   // the computer's distance from UTC, which a new register's clock takes
    int64_t setByEngineer; // how far the engineer then set the register's clock from there
};

const ClockOffUTC kClocksOffUTC[] = {
    {"a computer three hours east of UTC (Moscow)", 3 * 3600, 0},
    {"a computer five hours west of UTC", -5 * 3600, 0},
    {"the register's clock set a day behind the computer's", 0, -kSecondsPerDay},
};

TEST_F(OFDExchange, TheOFDsMinuteIsCountedOnTheRegistersClockWhateverItsOffset) {
    for (const ClockOffUTC& c : kClocksOffUTC) {
        SCOPED_TRACE(c.what);
        Stop();
        std::filesystem::remove(StatePath());
        localOffset = c.localOffset;
        Start();
        WriteText(19, 1, u"ofd.example.ru");
        if (c.setByEngineer != 0) {
            ASSERT_EQ(device->SetRegisterTime(device->RegisterTime() + c.setByEngineer).Number(), 0);
        }
        ASSERT_EQ(RegisterWithOFD().code, 0);
        now += kOFDReplySeconds - 1;
        EXPECT_EQ(LifeState(), 0x03);
        EXPECT_EQ(Unconfirmed(), 1u) << "the registration report is 59 seconds old";
        now += 1;
        EXPECT_EQ(LifeState(), 0x03);
        EXPECT_EQ(Unconfirmed(), 0u) << "the registration report is a minute old";

        // The OFD silent while the shift opens; a minute later the switch brings the link back, which
        // answers at once.
        ASSERT_EQ(Settings(device->SetOFDSilent(true)).code, 0);
        ASSERT_EQ(device->OpenShift().Number(), 0);
        now += kOFDReplySeconds;
        ASSERT_EQ(Settings(device->SetOFDSilent(false)).code, 0);
        EXPECT_EQ(Unconfirmed(), 0u) << "the shift's report is a minute old";

        // Brought back 59 seconds after the shift's closing report, the link waits out the last second.
        ASSERT_EQ(Settings(device->SetOFDSilent(true)).code, 0);
        ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
        now += kOFDReplySeconds - 1;
        ASSERT_EQ(Settings(device->SetOFDSilent(false)).code, 0);
        EXPECT_EQ(Unconfirmed(), 1u) << "the closing report is 59 seconds old";
        now += 1;
        EXPECT_EQ(LifeState(), 0x03);
        EXPECT_EQ(Unconfirmed(), 0u);
    }
}

// "ОФД не отвечает" in the settings dialog: documents wait, warning 08h after 5 days, the block after 30;
// the link back, the next call finds them confirmed.
TEST_F(OFDLink, TheOFDsSilenceIsAFaultTheTrainerSwitchesOn) {
    ASSERT_EQ(Settings(device->SetOFDSilent(true)).code, 0);
    ASSERT_EQ(RegisterWithOFD().code, 0);
    AdvanceDays(30);
    EXPECT_EQ(Warnings(), 0x08);
    EXPECT_ANSWER(Settings(device->OpenShift()), 60,
                  "ФН заблокирован: документ ждет подтверждения ОФД 30 дней и более, нужна передача "
                  "документов в ОФД: самый ранний неподтвержденный документ от 18.03.2025 10:15:00");
    ASSERT_EQ(Settings(device->SetOFDSilent(false)).code, 0);
    EXPECT_EQ(Unconfirmed(), 0u);
    EXPECT_ANSWER(Settings(device->OpenShift()), 0, "Ошибок нет");
}

TEST_F(OFDExchange, EveryDocumentWaitsForTheOFDAndAClosedDriveWaitsWithThem) {
    ASSERT_EQ(RegisterWithOFD().code, 0);
    EXPECT_EQ(Unconfirmed(), 1u) << "the registration report";
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    EXPECT_EQ(Unconfirmed(), 3u);

    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 0, "Ошибок нет");
    EXPECT_EQ(Unconfirmed(), 4u);
    EXPECT_EQ(LifeState(), 0x07) << "closed, data not all handed to the OFD";
    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 33, "Фискальный режим ФН закрыт, требуется замена ФН");
    EXPECT_ANSWER(Reregister(2), 33, "Фискальный режим ФН закрыт, требуется замена ФН");
    EXPECT_ANSWER(Settings(device->OpenShift()), 33, "Фискальный режим ФН закрыт, требуется замена ФН");

    EXPECT_ANSWER(Settings(device->DeliverToOFD()), 0, "Ошибок нет");
    EXPECT_EQ(Unconfirmed(), 0u);
    EXPECT_EQ(LifeState(), 0x0F);
}

TEST_F(OFDExchange, InAutonomousModeNothingIsSentAndClosingFinishesAtOnce) {
    ASSERT_EQ(Register(Valid::INN, Valid::RNM, 1, kAutonomous).code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    EXPECT_EQ(Unconfirmed(), 0u);
    ASSERT_EQ(Call("FNCloseFiscalMode").code, 0);
    EXPECT_EQ(LifeState(), 0x0F);
}

TEST_F(OFDExchange, DocumentsStillOwedWhenTheRegisterGoesAutonomousKeepTheDriveWaiting) {
    ASSERT_EQ(RegisterWithOFD().code, 0);
    ASSERT_EQ(Reregister(4, Valid::INN, Valid::RNM, 1, kAutonomous).code, 0);
    EXPECT_EQ(Unconfirmed(), 1u) << "the autonomous re-registration report is not sent";
    ASSERT_EQ(Call("FNCloseFiscalMode").code, 0);
    EXPECT_EQ(LifeState(), 0x07);
}

TEST_F(OFDExchange, TheOldestUnconfirmedDocumentRaisesBit3AfterFiveDays) {
    ASSERT_EQ(RegisterWithOFD().code, 0); // 18.03.2025 10:15:00
    now += 2 * kSecondsPerDay;
    ASSERT_EQ(device->OpenShift().Number(), 0); // younger documents do not reset the wait
    now += 3 * kSecondsPerDay - 1;
    EXPECT_EQ(Warnings(), 0x00) << "one second short of five days";
    now += 1;
    EXPECT_EQ(Warnings(), 0x08);

    ASSERT_EQ(device->DeliverToOFD().Number(), 0);
    EXPECT_EQ(Warnings(), 0x00);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    now += 5 * kSecondsPerDay;
    EXPECT_EQ(Warnings(), 0x08) << "the shift report has waited five days";
}

// A document unconfirmed for 30 days stops the drive: it makes no fiscal document of any kind until the
// OFD's replies arrive. Registered with the OFD on 18.03.2025 10:15:00, the oldest document then.
struct BlockedAction {
    const char* what;
    std::function<Outcome(RegisterFixture&)> prepare; // done on the day of the registration
    std::function<Answer(RegisterFixture&)> act;
};

const BlockedAction kBlockedActions[] = {
    {"opening a shift", [](RegisterFixture&) { return Outcome{}; },
     [](RegisterFixture& f) { return f.Settings(f.device->OpenShift()); }},
    {"closing the shift", [](RegisterFixture& f) { return f.device->OpenShift(); },
     [](RegisterFixture& f) { return f.Call("PrintReportWithCleaning"); }},
    {"re-registration", [](RegisterFixture&) { return Outcome{}; },
     [](RegisterFixture& f) { return f.Reregister(2, Valid::INN, Valid::RNM, 1, 0); }},
    {"closing the fiscal mode", [](RegisterFixture&) { return Outcome{}; },
     [](RegisterFixture& f) { return f.Call("FNCloseFiscalMode"); }},
};

TEST_F(OFDExchange, ADocumentUnconfirmedFor30DaysStopsEveryDocumentUntilTheOFDAnswers) {
    const DeviceSeconds registered = now;
    for (const BlockedAction& action : kBlockedActions) {
        SCOPED_TRACE(action.what);
        now = registered;
        ASSERT_EQ(device->ResetToFactory().Number(), 0);
        ASSERT_EQ(RegisterWithOFD().code, 0);
        ASSERT_EQ(action.prepare(*this).Number(), 0);
        now = registered + 30 * kSecondsPerDay;
        const DeviceState before = device->State();
        EXPECT_ANSWER(action.act(*this), 60,
                      "ФН заблокирован: документ ждет подтверждения ОФД 30 дней и более, нужна передача "
                      "документов в ОФД: самый ранний неподтвержденный документ от 18.03.2025 10:15:00");
        EXPECT_EQ(device->State(), before);
        EXPECT_EQ(Warnings(), 0x08);

        ASSERT_EQ(device->DeliverToOFD().Number(), 0);
        EXPECT_ANSWER(action.act(*this), 0, "Ошибок нет");
    }
}

TEST_F(OFDExchange, TheBlockComesOnTheThirtiethDayNotBefore) {
    ASSERT_EQ(RegisterWithOFD().code, 0);
    now += 30 * kSecondsPerDay - 1;
    EXPECT_ANSWER(Settings(device->OpenShift()), 0, "Ошибок нет");
    now += 1;
    EXPECT_EQ(Call("PrintReportWithCleaning").code, 60);
}

// The settings dialog's "ОФД не отвечает N дней" ages the waiting documents, so a trainer can stage the
// warning and the block without waiting for them.
TEST_F(OFDExchange, TheOFDsSilenceCanBeStagedInDays) {
    ASSERT_EQ(RegisterWithOFD().code, 0); // 18.03.2025 10:15:00
    ASSERT_EQ(device->DeliverToOFD().Number(), 0);
    AdvanceDays(50); // no server set: the shift's two reports wait
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    now += 3600;
    EXPECT_ANSWER(Settings(device->SetOFDSilentDays(45)), 0, "Ошибок нет");
    EXPECT_EQ(device->State().fiscalDrive.oldestUnconfirmed, now - 45 * kSecondsPerDay);
    EXPECT_EQ(Warnings(), 0x08);
    EXPECT_EQ(Settings(device->OpenShift()).code, 60);
    EXPECT_EQ(Reregister(3, Valid::INN, Valid::RNM, 1, 0).code, 60);

    EXPECT_ANSWER(Settings(device->SetOFDSilentDays(4)), 0, "Ошибок нет");
    EXPECT_EQ(Warnings(), 0x00);
    EXPECT_EQ(Settings(device->OpenShift()).code, 0);
    EXPECT_EQ(Call("PrintReportWithCleaning").code, 0);

    // No document is older than the drive's fiscal mode, begun at its registration on 18.03.2025.
    EXPECT_ANSWER(Settings(device->SetOFDSilentDays(3650)), 0, "Ошибок нет");
    EXPECT_EQ(device->State().fiscalDrive.oldestUnconfirmed, ToDeviceSeconds({2025, 3, 18, 10, 15, 0}));

    EXPECT_ANSWER(Settings(device->SetOFDSilentDays(3651)), 26,
                  "Значение вне допустимого диапазона: от 0 до 3650 дней");
    EXPECT_EQ(Settings(device->SetOFDSilentDays(-1)).code, 26);
    ASSERT_EQ(device->DeliverToOFD().Number(), 0);
    const DeviceState confirmed = device->State();
    EXPECT_ANSWER(Settings(device->SetOFDSilentDays(45)), 0, "Ошибок нет");
    EXPECT_EQ(device->State(), confirmed) << "nothing waits, nothing ages";
}

TEST_F(OFDExchange, DeliveringWithNothingOwedChangesNothing) {
    ASSERT_EQ(Register().code, 0);
    const DeviceState before = device->State();
    EXPECT_ANSWER(Settings(device->DeliverToOFD()), 0, "Ошибок нет");
    EXPECT_EQ(device->State(), before);
}

} // namespace
