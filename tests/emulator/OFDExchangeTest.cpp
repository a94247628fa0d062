// The drive's documents wait for the OFD's receipt unless the register works in autonomous mode: a
// closed drive stays in phase 07h until every document is confirmed, and an old unconfirmed document
// raises warning bit 3. The settings dialog stands for the OFD's replies (DeliverToOFD).

#include "RegisterFixture.h"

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

TEST_F(OFDExchange, DeliveringWithNothingOwedChangesNothing) {
    ASSERT_EQ(Register().code, 0);
    const DeviceState before = device->State();
    EXPECT_ANSWER(Settings(device->DeliverToOFD()), 0, "Ошибок нет");
    EXPECT_EQ(device->State(), before);
}

} // namespace
