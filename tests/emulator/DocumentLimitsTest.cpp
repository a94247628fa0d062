// The limits every document meets: its time never before the drive's last document (the clock may be set
// back), its number never past the last 32-bit number, the shift number never past the last signed
// 32-bit one; and the archive warning as the numbers run out. Registered 18.03.2025 10:15:00.

#include "RegisterFixture.h"

#include <functional>

namespace {

using DocumentLimits = RegisterFixture;

struct DocumentAction {
    const char* what;
    std::function<Outcome(RegisterFixture&)> prepare; // done while the clock is still right
    std::function<Answer(RegisterFixture&)> act;
};

const DocumentAction kActions[] = {
    {"opening a shift", [](RegisterFixture&) { return Outcome{}; },
     [](RegisterFixture& f) { return f.Settings(f.device->OpenShift()); }},
    {"closing the shift", [](RegisterFixture& f) { return f.device->OpenShift(); },
     [](RegisterFixture& f) { return f.Call("PrintReportWithCleaning"); }},
    {"re-registration", [](RegisterFixture&) { return Outcome{}; },
     [](RegisterFixture& f) { return f.Reregister(3); }},
    {"closing the fiscal mode", [](RegisterFixture&) { return Outcome{}; },
     [](RegisterFixture& f) { return f.Call("FNCloseFiscalMode"); }},
};

TEST_F(DocumentLimits, AClockSetBackBehindTheLastDocumentMakesNoDocument) {
    const DeviceSeconds registered = now;
    for (const DocumentAction& action : kActions) {
        SCOPED_TRACE(action.what);
        ASSERT_EQ(device->ResetToFactory().Number(), 0);
        now = registered;
        ASSERT_EQ(Register().code, 0);
        ASSERT_EQ(action.prepare(*this).Number(), 0);
        const DeviceState before = device->State();
        now = registered - 1;
        EXPECT_ANSWER(action.act(*this), 39,
                      "Дата и время ККТ раньше, чем у последнего документа ФН: последний документ 18.03.2025 "
                      "10:15:00, часы ККТ 18.03.2025 10:14:59");
        EXPECT_EQ(device->State(), before);
        now = registered;
        SCOPED_TRACE("the same second as the last document");
        EXPECT_ANSWER(action.act(*this), 0, "Ошибок нет");
    }
}

TEST_F(DocumentLimits, TheLastDocumentNumberIsUsedAndThenNothingMore) {
    ASSERT_EQ(Register().code, 0);
    RestartWith([](DeviceState& s) { s.fiscalDrive.lastDocumentNumber = kLastDocumentNumber - 1; });
    EXPECT_EQ(Utf8(device->StateFileNotice()), "") << "a counter at its last number is a state like any";
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), 4294967295u);

    const std::string exhausted = "Исчерпаны номера фискальных документов ФН, требуется замена ФН";
    EXPECT_ANSWER(Call("PrintReportWithCleaning"), 38, exhausted);
    EXPECT_TRUE(device->State().shift.open);
    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 11, "Смена открыта, операция невозможна");
    RestartWith([](DeviceState& s) { s.shift.open = false; });
    EXPECT_ANSWER(Reregister(2), 38, exhausted);
    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 38, exhausted);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), 4294967295u) << "never wrapped to 0";
}

TEST_F(DocumentLimits, TheLastShiftNumberIsUsedAndThenNoShiftOpens) {
    ASSERT_EQ(Register().code, 0);
    RestartWith([](DeviceState& s) { s.shift.lastClosedNumber = kLastShiftNumber - 1; });
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(Call("PrintReportWithCleaning").code, 0);
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->SessionNumber(), 2147483647);
    EXPECT_ANSWER(Settings(device->OpenShift()), 12,
                  "Достигнут предельный номер смены, новая смена невозможна");
    ASSERT_EQ(driver->GetECRStatus(), 0);
    EXPECT_EQ(driver->SessionNumber(), 2147483647) << "never negative";
}

// Bit 2 (04h) of the warnings: 90 % of the document numbers are used.
TEST_F(DocumentLimits, TheArchiveWarningComesWithNinetyPercentOfTheNumbers) {
    ASSERT_EQ(Register().code, 0);
    RestartWith([](DeviceState& s) { s.fiscalDrive.lastDocumentNumber = kArchiveAlmostFullAt - 1; });
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(driver->FNWarningFlags(), 0x00);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(driver->FNGetStatus(), 0);
    EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), 3865470561u);
    EXPECT_EQ(driver->FNWarningFlags(), 0x04);
}

} // namespace
