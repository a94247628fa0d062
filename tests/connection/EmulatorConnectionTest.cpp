// The Connection page against the simulated register, made the way the program makes its driver: both
// reports show the register's own values, and closing the shift works once and is then refused. The
// register keeps its state in a temporary data folder, never in the user's.

#include "ExpectedReports.h"

#include "emulator/EmulatorSettings.h"
#include "support/gui_SimulatedRegisterDriver.h"

namespace {

class EmulatorConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(simulated.Start());
        settings = &simulated.Settings();
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    }

    TMemo* Memo() { return page.findChild<TMemo*>(QStringLiteral("Memo")); }
    QStringList Lines() { return Memo()->Lines(); }
    void Press(const char* name) {
        auto* button = page.findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    const DeviceState& State() { return settings->State(); }
    static ShownBox Refusal(ResultCode code) {
        return {QStringLiteral("error"), ApplicationTitle(),
                QStringLiteral("Ошибка %1, %2.")
                    .arg(static_cast<int>(code))
                    .arg(ToQString(DescribeResultCode(code)))};
    }

    SimulatedRegisterDriver simulated;
    RecordingMessageBoxes boxes;
    EmulatorSettings* settings = nullptr;
    TfmConnection page;
};

TEST_F(EmulatorConnectionTest, RegisterStatusReportShowsTheRegistersValues) {
    Press("btnGetStatus");

    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.front().text.toStdString();
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 36) << lines.join("\n").toStdString();
    // The register's clock runs: its date and time are checked for their form only.
    EXPECT_EQ(WithClockLinesMasked(lines), ExpectedStatusReport(State()));
}

TEST_F(EmulatorConnectionTest, FiscalDriveReportShowsTheNewDrive) {
    Press("btnGetFNStatus");

    ASSERT_TRUE(boxes.Shown.isEmpty()) << boxes.Shown.front().text.toStdString();
    EXPECT_EQ(Lines(),
              ExpectedNewDriveReport(State(), ReportDate(ToCivilTime(State().fiscalDrive.validUntil))));
}

TEST_F(EmulatorConnectionTest, ClosingAnOpenShiftWorksAndClosingAgainIsRefused) {
    // A register opens no shift before its registration: register it autonomous, with INN 1234567894 and
    // the RNM of number 1234 for its serial number 00107700001234, the user and the settlement address
    // written first, as the registration report names them.
    WriteTableStr(18, 7, u"ООО «Ромашка»");
    WriteTableStr(18, 9, u"г. Москва, ул. Тверская, д. 1");
    Driver->SetINN(u"1234567894");
    Driver->SetKKTRegistrationNumber(u"0000001234013426");
    Driver->SetTaxType(1);
    Driver->SetWorkMode(2);
    ASSERT_EQ(Driver->FNBuildRegistrationReport(), 0);
    ASSERT_TRUE(settings->OpenShift().Ok());
    Press("btnGetStatus");
    EXPECT_TRUE(ContainsRun(Lines(), {" Режим: ", " 2, Смена открыта"}));
    const int32_t closedBefore = State().shift.lastClosedNumber;

    Press("btnCloseSession");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_FALSE(State().shift.open);
    EXPECT_EQ(State().shift.lastClosedNumber, closedBefore + 1);
    // closing leaves the last report on screen
    EXPECT_TRUE(ContainsRun(Lines(), {" Режим: ", " 2, Смена открыта"}));

    Press("btnGetStatus");
    EXPECT_TRUE(ContainsRun(Lines(), {" Режим: ", " 1, Смена закрыта"}));
    EXPECT_TRUE(
        ContainsRun(Lines(), {ReportValue("Последняя закрытая смена", QString::number(closedBefore + 1))}));
    const QStringList report = Lines();

    Press("btnCloseSession");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({Refusal(ResultCode::ShiftNotOpen)}));
    EXPECT_EQ(Lines(), report);
}

TEST_F(EmulatorConnectionTest, ARegisterWithoutFiscalDriveSupport) {
    ASSERT_TRUE(settings->SetFNSupported(false).Ok());

    Press("btnGetStatus");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_TRUE(ContainsRun(Lines(), {ReportValue("ФН", "НЕ Поддерживается"), kSeparator,
                                      ReportValue("Подрежим", "0, Бумага есть, печать возможна")}));

    // the drive report stops at its first call and leaves the memo empty
    Press("btnGetFNStatus");
    EXPECT_EQ(boxes.Shown, QList<ShownBox>({Refusal(ResultCode::FNNotSupported)}));
    EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(EmulatorConnectionTest, SettingsButtonLeavesTheReport) {
    Press("btnGetFNStatus");
    const QStringList report = Lines();
    Press("btnSettings");
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_EQ(Lines(), report);
}

} // namespace
