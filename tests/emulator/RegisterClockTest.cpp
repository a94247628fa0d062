// The register's own clock: the computer's UTC time plus an offset the register keeps, first the
// computer's time zone, later whatever the engineer sets. The computer's time zone and summer time rules
// never move it, and a shift's 24 hours are counted on it. The computer's clock reads 18.03.2025 10:15:00
// UTC; the computer is three hours ahead of UTC unless a test says otherwise.

#include "RegisterFixture.h"

namespace {

constexpr int64_t kHour = 3600;

class RegisterClock : public RegisterFixture {
public:
    void SetUp() override {
        localOffset = 3 * kHour;
        RegisterFixture::SetUp();
    }
    // The register's time as GetECRStatus reports it.
    DeviceSeconds Shown() {
        EXPECT_EQ(driver->GetECRStatus(), 0);
        return static_cast<DeviceSeconds>((driver->Date() + driver->Time()) * kSecondsPerDay + 0.5);
    }
    Answer SetTime(const CivilTime& time) { return Settings(device->SetRegisterTime(ToDeviceSeconds(time))); }
};

TEST_F(RegisterClock, ANewRegisterShowsTheComputersLocalTime) {
    EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 13, 15, 0}));
    EXPECT_EQ(device->RegisterTime(), ToDeviceSeconds({2025, 3, 18, 13, 15, 0}));
    EXPECT_EQ(device->State().clockOffset, 3 * kHour);
}

// Summer time ends on the computer: its local time goes back an hour, the register's does not, so a
// document made a minute ago is no reason to refuse the next one.
TEST_F(RegisterClock, AChangeOfTheComputersTimeZoneDoesNotMoveTheRegister) {
    ASSERT_EQ(Register().code, 0);
    now += 60;
    localOffset = 2 * kHour;
    Start();
    EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 13, 16, 0}));
    EXPECT_ANSWER(Settings(device->OpenShift()), 0, "Ошибок нет");
    EXPECT_ANSWER(Call("PrintReportWithCleaning"), 0, "Ошибок нет");
}

TEST_F(RegisterClock, TheEngineerSetsTheClockAndCanSetItBehindTheLastDocument) {
    ASSERT_EQ(Register().code, 0); // 18.03.2025 13:15:00 on the register
    EXPECT_ANSWER(SetTime({2025, 3, 18, 12, 0, 0}), 0, "Ошибок нет");
    EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 12, 0, 0}));
    EXPECT_ANSWER(Settings(device->OpenShift()), 39,
                  "Дата и время ККТ раньше, чем у последнего документа ФН: последний документ 18.03.2025 "
                  "13:15:00, часы ККТ 18.03.2025 12:00:00");
    now += 600;
    Start();
    EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 12, 10, 0})) << "the setting is kept and the clock runs";

    EXPECT_ANSWER(Settings(device->SetRegisterTimeToComputer()), 0, "Ошибок нет");
    EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 13, 25, 0}));
    EXPECT_ANSWER(Settings(device->OpenShift()), 0, "Ошибок нет");
}

TEST_F(RegisterClock, AShiftsTwentyFourHoursAreCountedOnTheRegistersClock) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0); // 18.03.2025 13:15:00 on the register
    localOffset = 5 * kHour;                    // the computer moves on without the register
    now += 23 * kHour;
    Start();
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->ECRMode(), 2);
    EXPECT_ANSWER(SetTime({2025, 3, 19, 13, 15, 0}), 0, "Ошибок нет");
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->ECRMode(), 3);
    EXPECT_EQ(Utf8(driver->ECRModeDescription()), "Смена открыта, 24 часа истекли");
}

TEST_F(RegisterClock, TheClockIsSetWithinACenturyOfTheComputersTime) {
    const DeviceState before = device->State();
    EXPECT_ANSWER(SetTime({2126, 6, 1}), 26,
                  "Значение вне допустимого диапазона: часы ККТ ставятся не дальше 100 лет от времени "
                  "компьютера");
    EXPECT_EQ(SetTime({1924, 1, 1}).code, 26);
    EXPECT_EQ(device->State(), before);
    EXPECT_EQ(SetTime({2099, 12, 31, 23, 59, 59}).code, 0);
}

} // namespace
