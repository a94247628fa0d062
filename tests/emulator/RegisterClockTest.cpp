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
    now += 24 * kHour - 1;
    Start();
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->ECRMode(), 2);
    now += 1;
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->ECRMode(), 3);
    EXPECT_EQ(Utf8(driver->ECRModeDescription()), "Смена открыта, 24 часа истекли");
}

// A real register sets its clock only with the shift closed: a shift's 24 hours are counted on it.
TEST_F(RegisterClock, TheClockIsSetOnlyWithTheShiftClosed) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    const DeviceState before = device->State();
    const Answer refused = Settings(device->SetRegisterTime(ToDeviceSeconds({2025, 3, 19, 13, 15, 0})));
    EXPECT_ANSWER(refused, 11,
                  "Смена открыта, операция невозможна: часы ККТ ставятся только при закрытой смене");
    EXPECT_EQ(Settings(device->SetRegisterTimeToComputer()).code, 11);
    EXPECT_EQ(device->State(), before);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    EXPECT_ANSWER(SetTime({2025, 3, 19, 13, 15, 0}), 0, "Ошибок нет");
}

// The computer's clock set by hand while kktreg runs moves the computer's time, not the time that
// passes: the register's clock goes on from where it was. Set back an hour after the registration
// (13:15 on the register), ten minutes later the shift closes at 13:25, not 12:25 (which would be 39).
struct ComputerClockStep {
    const char* what;
    int64_t step;
};

const ComputerClockStep kComputerClockSteps[] = {
    {"set back an hour", -kHour},
    {"set forward a day", 24 * kHour},
    {"set back two minutes", -120},
};

TEST_F(RegisterClock, SettingTheComputersClockDoesNotMoveTheRegisters) {
    DeviceSeconds elapsed = 1000;
    elapsedClock = [&elapsed] { return elapsed; };
    for (const ComputerClockStep& c : kComputerClockSteps) {
        SCOPED_TRACE(c.what);
        now = ToDeviceSeconds({2025, 3, 18, 10, 15, 0});
        Start();
        ASSERT_EQ(device->ResetToFactory().Number(), 0);
        ASSERT_EQ(Settings(device->SetRegisterTimeToComputer()).code, 0);
        ASSERT_EQ(Register().code, 0);
        ASSERT_EQ(Settings(device->OpenShift()).code, 0);
        now += c.step;
        now += 600;
        elapsed += 600;
        EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 13, 25, 0}));
        EXPECT_ANSWER(Call("PrintReportWithCleaning"), 0, "Ошибок нет");
        Start();
        EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 13, 25, 0})) << "the step is kept across a restart";
    }
    Stop(); // before the elapsed time it reads goes
}

// Set back while kktreg was not running, the computer's clock is behind the one the register last saw: the
// register resumes where it was instead of going back with it.
TEST_F(RegisterClock, AComputerClockSetBackBetweenRunsDoesNotMoveTheRegisterBack) {
    ASSERT_EQ(Register().code, 0); // 13:15 on the register
    Stop();
    now -= kHour;
    Start();
    EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 13, 15, 0}));
    EXPECT_ANSWER(Settings(device->OpenShift()), 0, "Ошибок нет");
    now += 60;
    EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 13, 16, 0}));
}

// The register on the computer's own clocks, as in the program: it shows the computer's local time, and
// the time that passes between two looks moves it by no more than that time.
TEST(RegisterOnTheComputersClock, ShowsTheComputersLocalTime) {
    TempFolder folder;
    EmulatorOptions options;
    options.dataFolder = folder.Path();
    SimulatedRegister device(options);
    const DeviceSeconds before = SystemClock()() + SystemLocalOffset()();
    const DeviceSeconds shown = device.RegisterTime();
    const DeviceSeconds after = SystemClock()() + SystemLocalOffset()();
    EXPECT_LE(before, shown);
    EXPECT_LE(shown, after);
    const DeviceSeconds firstElapsed = SystemElapsedClock()();
    EXPECT_LE(firstElapsed, SystemElapsedClock()());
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

// The century's edges, to the second: 36600 days either way of the computer's UTC time, 18.03.2025
// 10:15:00. A time on an edge is taken and loads again at the next start; a second beyond is refused.
struct ClockEdge {
    const char* what;
    CivilTime time;
    int32_t code;
    std::string description;
};

const std::string kBeyondACentury =
    "Значение вне допустимого диапазона: часы ККТ ставятся не дальше 100 лет от времени компьютера";

const ClockEdge kClockEdges[] = {
    {"the latest time taken", {2125, 6, 2, 10, 15, 0}, 0, "Ошибок нет"},
    {"a second after it", {2125, 6, 2, 10, 15, 1}, 26, kBeyondACentury},
    {"the earliest time taken", {1925, 1, 2, 10, 15, 0}, 0, "Ошибок нет"},
    {"a second before it", {1925, 1, 2, 10, 14, 59}, 26, kBeyondACentury},
};

TEST_F(RegisterClock, TheCenturyEndsToTheSecondEitherWay) {
    for (const ClockEdge& edge : kClockEdges) {
        SCOPED_TRACE(edge.what);
        Start();
        ASSERT_EQ(Settings(device->SetRegisterTimeToComputer()).code, 0);
        const DeviceState before = device->State();
        EXPECT_ANSWER(SetTime(edge.time), edge.code, edge.description);
        if (edge.code != 0) {
            EXPECT_EQ(device->State(), before);
            EXPECT_EQ(Shown(), ToDeviceSeconds({2025, 3, 18, 13, 15, 0}));
            continue;
        }
        EXPECT_EQ(Shown(), ToDeviceSeconds(edge.time));
        Start();
        EXPECT_EQ(Utf8(device->StateFileNotice()), "") << "a clock the register took is no damage";
        EXPECT_EQ(Shown(), ToDeviceSeconds(edge.time));
    }
}

} // namespace
