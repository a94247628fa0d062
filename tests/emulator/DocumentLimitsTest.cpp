// The limits every document meets: its time never before the drive's last document (the clock may be set
// back), its number never past the last 32-bit number, the shift number never past the last signed
// 32-bit one; and the archive warning as the numbers run out. Registered 18.03.2025 10:15:00.

#include "RegisterFixture.h"

#include "emulator/Documents.h"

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

const std::string kExhausted = "Исчерпаны номера фискальных документов ФН, требуется замена ФН";

// The register keeps the numbers that end what it starts: a shift opens only while its closing report and
// the fiscal-mode closing report still have numbers, a re-registration only while the fiscal-mode closing
// report has one. Registered (autonomous), shift closed, then the drive's free numbers set as given.
struct NumberCase {
    uint32_t freeNumbers;
    const char* what;
    std::function<Answer(RegisterFixture&)> act;
    int32_t code;
    std::string description;
};

const NumberCase kNumberCases[] = {
    {3, "opening a shift", [](RegisterFixture& f) { return f.Settings(f.device->OpenShift()); }, 0,
     "Ошибок нет"},
    {2, "opening a shift", [](RegisterFixture& f) { return f.Settings(f.device->OpenShift()); }, 38,
     kExhausted + ": свободных номеров 2, они оставлены для отчетов о закрытии смены и фискального режима"},
    {1, "opening a shift", [](RegisterFixture& f) { return f.Settings(f.device->OpenShift()); }, 38,
     kExhausted + ": свободных номеров 1, они оставлены для отчетов о закрытии смены и фискального режима"},
    {2, "re-registration", [](RegisterFixture& f) { return f.Reregister(2); }, 0, "Ошибок нет"},
    {1, "re-registration", [](RegisterFixture& f) { return f.Reregister(2); }, 38,
     kExhausted + ": последний номер оставлен для отчета о закрытии фискального режима"},
    {1, "closing the fiscal mode", [](RegisterFixture& f) { return f.Call("FNCloseFiscalMode"); }, 0,
     "Ошибок нет"},
    {0, "closing the fiscal mode", [](RegisterFixture& f) { return f.Call("FNCloseFiscalMode"); }, 38,
     kExhausted},
    {0, "replacing the drive",
     [](RegisterFixture& f) { return f.Settings(f.device->ReplaceFiscalDrive(u"9961000100005555")); }, 0,
     "Ошибок нет"},
};

TEST_F(DocumentLimits, TheLastNumbersAreKeptForWhatMustEnd) {
    for (const NumberCase& c : kNumberCases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(c.freeNumbers);
        ASSERT_EQ(device->ResetToFactory().Number(), 0);
        ASSERT_EQ(Register().code, 0);
        RestartWith(
            [&](DeviceState& s) { s.fiscalDrive.lastDocumentNumber = kLastDocumentNumber - c.freeNumbers; });
        ASSERT_EQ(Utf8(device->StateFileNotice()), "");
        const DeviceState before = device->State();
        EXPECT_ANSWER(c.act(*this), c.code, c.description);
        if (c.code != 0) {
            EXPECT_EQ(device->State(), before);
        }
    }
}

// The shift that takes the last numbers it may: it closes, and then the drive closes on 4294967295.
TEST_F(DocumentLimits, AShiftOpenedAtTheLimitClosesAndTheDriveClosesAfterIt) {
    ASSERT_EQ(Register().code, 0);
    RestartWith([](DeviceState& s) { s.fiscalDrive.lastDocumentNumber = kLastDocumentNumber - 3; });
    ASSERT_EQ(device->OpenShift().Number(), 0);
    EXPECT_ANSWER(Call("PrintReportWithCleaning"), 0, "Ошибок нет");
    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 0, "Ошибок нет");
    EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), 4294967295u);
    EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100005555")), 0, "Ошибок нет");
}

// A file written before the numbers were kept may hold a shift opened on the second-last number: it still
// closes, and then the drive can be replaced.
TEST_F(DocumentLimits, AShiftLeftOpenOnTheSecondLastNumberStillClosesAndTheDriveIsReplaced) {
    ASSERT_EQ(Register().code, 0);
    RestartWith([&](DeviceState& s) {
        s.fiscalDrive.lastDocumentNumber = kLastDocumentNumber - 1;
        s.shift.open = true;
        s.shift.openedAt = now;
    });
    ASSERT_EQ(Utf8(device->StateFileNotice()), "");
    EXPECT_ANSWER(Call("PrintReportWithCleaning"), 0, "Ошибок нет");
    EXPECT_EQ(static_cast<uint32_t>(driver->DocumentNumber()), 4294967295u);
    EXPECT_ANSWER(Call("FNCloseFiscalMode"), 38, kExhausted);
    EXPECT_ANSWER(Settings(device->ReplaceFiscalDrive(u"9961000100005555")), 0, "Ошибок нет");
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

// The load check keeps such a state out; closing refuses it anyway rather than wrap to a negative number.
TEST(ShiftLimit, ClosingAShiftAfterTheLastNumberIsRefusedNotWrapped) {
    const DeviceSeconds now = ToDeviceSeconds({2025, 3, 18, 10, 15, 0});
    DeviceState state = FactoryState(now);
    state.fiscalDrive.phase = FNPhase::Fiscal;
    state.shift = {true, now, kLastShiftNumber};
    IssuedDocument report;
    const Outcome closed = CloseShift(state, now, report);
    EXPECT_EQ(closed.Number(), 12);
    EXPECT_EQ(Utf8(closed.Description()), "Достигнут предельный номер смены, новая смена невозможна");
    EXPECT_EQ(state.shift.lastClosedNumber, kLastShiftNumber);
    EXPECT_TRUE(state.shift.open);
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
