// The register status as the Connection page reads it: identity, mode texts, clock, counters and the
// sensor flags, whose packed form must agree with the fourteen flag properties.

#include "RegisterFixture.h"

#include "emulator/DeviceStatus.h"

namespace {

using DeviceStatus = RegisterFixture;

// Results are read in two steps: a call answers with a code, and the properties then hold what it
// brought. The getters here are therefore checked only after the call that precedes them.
TEST_F(DeviceStatus, AFactoryRegisterTellsItsIdentityAndClock) {
    EXPECT_ANSWER(Call("GetDeviceMetrics"), 0, "Ошибок нет");
    EXPECT_EQ(Utf8(driver->UDescription()), "Кедр-Ф 02 (симулятор ККТ)");

    EXPECT_ANSWER(Call("GetECRStatus"), 0, "Ошибок нет");
    EXPECT_EQ(driver->ECRMode(), 1);
    EXPECT_EQ(Utf8(driver->ECRModeDescription()), "Смена закрыта");
    EXPECT_EQ(driver->ECRAdvancedMode(), 0);
    EXPECT_EQ(Utf8(driver->ECRAdvancedModeDescription()), "Бумага есть, печать возможна");
    EXPECT_EQ(driver->ECRModeStatus(), 0);
    EXPECT_EQ(Utf8(driver->ECRSoftVersion()), "C.2.4");
    EXPECT_EQ(driver->ECRBuild(), 3107);
    EXPECT_EQ(driver->ECRSoftDate(), 45601.0); // 5 November 2024, no time of day
    EXPECT_EQ(driver->OpenDocumentNumber(), 0);
    EXPECT_EQ(driver->SessionNumber(), 0);
    EXPECT_EQ(driver->Date(), 45734.0); // 18 March 2025
    // 10:15 is 36900 of 86400 seconds, a fraction with no exact binary form, hence the tolerant
    // comparison; the date above is a whole number.
    EXPECT_DOUBLE_EQ(driver->Time(), (10 * 3600 + 15 * 60) / 86400.0);
    EXPECT_EQ(Utf8(driver->INN()), "");
}

// The register's own document counter has four digits: a drive at document 3000001234 reads 1234, never a
// negative number in the signed property.
TEST_F(DeviceStatus, TheDocumentNumberIsTheRegistersFourDigitCounter) {
    ASSERT_EQ(Register().code, 0);
    // The drive's number is put straight into the saved state because it is above 2147483647, the
    // most a signed 32-bit property can hold; its last four digits are 1234.
    RestartWith([](DeviceState& state) { state.fiscalDrive.lastDocumentNumber = 3000001234u; });
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->OpenDocumentNumber(), 1234);
}

// The mode is worked out from the clock at the time of the status call: moving now changes nothing
// in the shift itself, yet the next GetECRStatus reports another mode.
TEST_F(DeviceStatus, TheModeFollowsTheShiftAndItsAge) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->ECRMode(), 2);
    EXPECT_EQ(Utf8(driver->ECRModeDescription()), "Смена открыта");
    EXPECT_EQ(driver->OpenDocumentNumber(), 2) << "the registration report, then the shift's";

    // One second short of a full day the shift still counts as open; the next second reaches the
    // limit, so the boundary itself already belongs to mode 3.
    now += kSecondsPerDay - 1;
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->ECRMode(), 2);
    now += 1;
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->ECRMode(), 3);
    EXPECT_EQ(Utf8(driver->ECRModeDescription()), "Смена открыта, 24 часа истекли");

    // An expired shift can still be closed by the report. The mode then returns to 1, and the
    // shift number has gone from 0 on a factory register to 1.
    EXPECT_ANSWER(Call("PrintReportWithCleaning"), 0, "Ошибок нет");
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->ECRMode(), 1);
    EXPECT_EQ(driver->SessionNumber(), 1);
}

// Ties a flag property to its dispatch identifier and to its bit in ECRFlags, so that one loop can
// compare both forms.
struct FlagProperty {
    const char* name;
    int32_t dispId;
    int bit;
};

// A new sensor flag needs a row here; without it ExpectFlagsAgree reports its bit, once set, as
// owned by no flag.
const FlagProperty kFlags[] = {
    {"ReceiptRibbonIsPresent", DispId::ReceiptRibbonIsPresent, SensorFlagBits::ReceiptRibbonIsPresent},
    {"JournalRibbonIsPresent", DispId::JournalRibbonIsPresent, SensorFlagBits::JournalRibbonIsPresent},
    {"SlipDocumentIsPresent", DispId::SlipDocumentIsPresent, SensorFlagBits::SlipDocumentIsPresent},
    {"SlipDocumentIsMoving", DispId::SlipDocumentIsMoving, SensorFlagBits::SlipDocumentIsMoving},
    {"PointPosition", DispId::PointPosition, SensorFlagBits::PointPosition},
    {"ReceiptRibbonOpticalSensor", DispId::ReceiptRibbonOpticalSensor,
     SensorFlagBits::ReceiptRibbonOpticalSensor},
    {"JournalRibbonOpticalSensor", DispId::JournalRibbonOpticalSensor,
     SensorFlagBits::JournalRibbonOpticalSensor},
    {"ReceiptRibbonLever", DispId::ReceiptRibbonLever, SensorFlagBits::ReceiptRibbonLever},
    {"JournalRibbonLever", DispId::JournalRibbonLever, SensorFlagBits::JournalRibbonLever},
    {"LidPositionSensor", DispId::LidPositionSensor, SensorFlagBits::LidPositionSensor},
    {"IsDrawerOpen", DispId::IsDrawerOpen, SensorFlagBits::IsDrawerOpen},
    {"PresenterIn", DispId::PresenterIn, SensorFlagBits::PresenterIn},
    {"PresenterOut", DispId::PresenterOut, SensorFlagBits::PresenterOut},
    {"QuantityPointPosition", DispId::QuantityPointPosition, SensorFlagBits::QuantityPointPosition},
};

// Returns void because the ASSERT macros leave the function with a plain return. Such a failure
// ends only this helper, and the calling test goes on.
void ExpectFlagsAgree(TQuorvel& driver) {
    ASSERT_EQ(driver.GetECRStatus(), 0);
    const int32_t packed = driver.ECRFlags();
    // Collects the bits claimed so far, which serves both to catch two rows with one bit and to
    // find bits in the packed value that no row covers.
    int32_t seen = 0;
    for (const FlagProperty& flag : kFlags) {
        SCOPED_TRACE(flag.name);
        // The value is read through the backend and not through the typed getter, so its kind can
        // be checked before any conversion hides it.
        const OleVariant value = driver.Backend().GetProperty(flag.dispId);
        ASSERT_EQ(value.GetKind(), OleVariant::Kind::Boolean);
        EXPECT_EQ(value.AsBoolean(), ((packed >> flag.bit) & 1) != 0);
        EXPECT_EQ(seen & (1 << flag.bit), 0) << "two flags share a bit";
        seen |= 1 << flag.bit;
    }
    // Clearing the claimed bits must leave nothing: with bits 0 to 13 claimed, a packed value with
    // bit 14 set would leave 0x4000.
    EXPECT_EQ(packed & ~seen, 0) << "bits set that no flag owns";
}

// Each flag on its own lands on its own documented bit, so ECRFlags agrees with the flags whichever of
// them a register reports.
TEST(SensorFlags, EachFlagHasItsOwnBit) {
    // The bit numbers are written out here and not taken from SensorFlagBits, which supplies those
    // in kFlags, so this list is an independent check on the layout.
    const std::pair<bool SensorFlags::*, int> flags[] = {
        {&SensorFlags::receiptRibbonIsPresent, 0},
        {&SensorFlags::journalRibbonIsPresent, 1},
        {&SensorFlags::slipDocumentIsPresent, 2},
        {&SensorFlags::slipDocumentIsMoving, 3},
        {&SensorFlags::pointPosition, 4},
        {&SensorFlags::receiptRibbonOpticalSensor, 5},
        {&SensorFlags::journalRibbonOpticalSensor, 6},
        {&SensorFlags::receiptRibbonLever, 7},
        {&SensorFlags::journalRibbonLever, 8},
        {&SensorFlags::lidPositionSensor, 9},
        {&SensorFlags::isDrawerOpen, 10},
        {&SensorFlags::presenterIn, 11},
        {&SensorFlags::presenterOut, 12},
        {&SensorFlags::quantityPointPosition, 13},
    };
    // A default SensorFlags has nothing set, which the loop below relies on when it turns on a
    // single flag.
    EXPECT_EQ(PackSensorFlags({}), 0);
    for (const auto& [flag, bit] : flags) {
        SCOPED_TRACE(bit);
        // A fresh object in each pass keeps earlier flags out, so the result has to be exactly one
        // bit, for example 1 << 7 = 128 for the receipt lever.
        SensorFlags one;
        one.*flag = true;
        EXPECT_EQ(PackSensorFlags(one), 1 << bit);
    }
}

TEST_F(DeviceStatus, FlagsOfAWorkingRegisterAgreeWithECRFlags) {
    ExpectFlagsAgree(*driver);
    // Bits 0, 4, 5 and 7 add up as 1 + 16 + 32 + 128 = 177, which is 0x00B1.
    EXPECT_EQ(driver->ECRFlags(), 0x00B1); // roll, two decimals, optical sensor, lever
    EXPECT_TRUE(driver->ReceiptRibbonIsPresent());
    EXPECT_FALSE(driver->JournalRibbonIsPresent());
}

TEST_F(DeviceStatus, WithoutPaperTheRollAndItsSensorGoOffAndTheSubModeSaysSo) {
    ASSERT_EQ(device->SetFault(SimulatedFault::PaperOut).Number(), 0);
    ExpectFlagsAgree(*driver);
    EXPECT_FALSE(driver->ReceiptRibbonIsPresent());
    EXPECT_FALSE(driver->ReceiptRibbonOpticalSensor());
    // Losing the roll (bit 0) and its optical sensor (bit 5) takes 33 from 177 and leaves 144, or
    // 0x0090: the point position and the lever stay on.
    EXPECT_EQ(driver->ECRFlags(), 0x0090);
    EXPECT_EQ(driver->ECRAdvancedMode(), 1);
    EXPECT_EQ(Utf8(driver->ECRAdvancedModeDescription()), "Нет бумаги, печать невозможна");
}

TEST_F(DeviceStatus, ModelParameter71TellsWhetherTheDriveIsSupported) {
    driver->SetModelParamNumber(71);
    EXPECT_ANSWER(Call("ReadModelParamValue"), 0, "Ошибок нет");
    EXPECT_EQ(driver->ModelParamValue(), OleVariant::Boolean(true));
    EXPECT_EQ(driver->ModelParamValue().GetKind(), OleVariant::Kind::Boolean);

    // The answer follows the setting at the time of the call. The property keeps its old value
    // until ReadModelParamValue is called again, so the call is repeated after the switch.
    ASSERT_EQ(device->SetFNSupported(false).Number(), 0);
    EXPECT_ANSWER(Call("ReadModelParamValue"), 0, "Ошибок нет");
    EXPECT_EQ(driver->ModelParamValue(), OleVariant::Boolean(false));
}

TEST_F(DeviceStatus, OtherModelParametersAreRefusedAndLeaveTheValueAlone) {
    driver->SetModelParamNumber(71);
    // A successful read first puts true into the property; without it, a refusal that left the
    // value alone would look the same as one that cleared it.
    ASSERT_EQ(driver->ReadModelParamValue(), 0);
    // Both neighbours of 71 are tried, and -71 shows that the sign is not dropped.
    for (int32_t number : {70, 72, 0, -71}) {
        SCOPED_TRACE(number);
        driver->SetModelParamNumber(number);
        EXPECT_ANSWER(Call("ReadModelParamValue"), 5,
                      "Параметр модели не поддерживается: номер " + std::to_string(number));
        EXPECT_EQ(driver->ModelParamValue(), OleVariant::Boolean(true));
    }
}

} // namespace
