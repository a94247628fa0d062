// The register as an automation object: what it answers with an automation error rather than a result
// code, what ResultCodeDescription says after each call, the faults the settings dialog simulates and
// the dialog hook behind ShowProperties.

#include "RegisterFixture.h"

#include "platform/runtime/Exception.h"

namespace {

using Dispatch = RegisterFixture;

// Names have to match in full and in case: PrintReport is only the start of a known method, and
// readtable differs from ReadTable by its capitals. These errors are thrown, so no result code is
// involved.
TEST_F(Dispatch, IdentifiersAndMethodsOutsideTheContractAreAutomationErrors) {
    IQuorvelDispatch& backend = driver->Backend();
    EXPECT_THROW(backend.GetProperty(9999), EOleException);
    EXPECT_THROW(backend.SetProperty(9999, OleVariant(1)), EOleException);
    EXPECT_THROW(backend.GetProperty(0), EOleException);
    EXPECT_THROW(backend.CallMethod("PrintReport"), EOleException);
    EXPECT_THROW(backend.CallMethod("readtable"), EOleException);
    try {
        backend.CallMethod("OpenSession");
        ADD_FAILURE() << "no automation error";
    } catch (const EOleException& error) {
        EXPECT_EQ(Utf8(error.Message()), "Неизвестный метод: OpenSession");
    }
}

// One attempt to set a property: accepted tells whether the kind of the value suits the property,
// whatever the value could be converted to.
struct KindCase {
    const char* what;
    int32_t dispId;
    OleVariant value;
    bool accepted;
};

// Values that OleVariant itself could convert are refused too, such as the text 18 for an integer
// or -1 for a Boolean. 1234567894 fits a 32-bit integer, so its refusal as INN is about kind and
// not range. ModelParamValue is a variant and takes the text.
const KindCase kKindCases[] = {
    {"integer into an integer", DispId::TableNumber, OleVariant(18), true},
    {"text into an integer", DispId::TableNumber, OleVariant(u"18"), false},
    {"Boolean into an integer", DispId::TaxType, OleVariant::Boolean(true), false},
    {"empty into an integer", DispId::FieldNumber, OleVariant(), false},
    {"text into a text", DispId::INN, OleVariant(u"1234567894"), true},
    {"integer into a text", DispId::INN, OleVariant(1234567894), false},
    {"date into a date", DispId::Date, OleVariant::Date(45734.0), true},
    {"integer into a date", DispId::Date, OleVariant(45734), false},
    {"Boolean into a Boolean", DispId::IsDrawerOpen, OleVariant::Boolean(true), true},
    {"integer into a Boolean", DispId::IsDrawerOpen, OleVariant(-1), false},
    {"anything into a variant", DispId::ModelParamValue, OleVariant(u"x"), true},
};

TEST_F(Dispatch, AValueOfTheWrongKindIsAnAutomationErrorAndChangesNothing) {
    for (const KindCase& c : kKindCases) {
        SCOPED_TRACE(c.what);
        // The cases share one register, so the value to compare with is read afresh: the second
        // case starts from the 18 that the first one stored.
        const OleVariant before = driver->Backend().GetProperty(c.dispId);
        if (c.accepted) {
            driver->Backend().SetProperty(c.dispId, c.value);
            // Equality also compares kinds, so this shows that the value came back without being
            // converted on the way.
            EXPECT_EQ(driver->Backend().GetProperty(c.dispId), c.value);
        } else {
            EXPECT_THROW(driver->Backend().SetProperty(c.dispId, c.value), EOleException);
            EXPECT_EQ(driver->Backend().GetProperty(c.dispId), before);
        }
    }
}

TEST_F(Dispatch, TheWrongKindMessageNamesThePropertyAndTheKind) {
    try {
        driver->Backend().SetProperty(DispId::TableNumber, OleVariant(u"18"));
        ADD_FAILURE() << "no automation error";
    } catch (const EOleException& error) {
        EXPECT_EQ(Utf8(error.Message()),
                  "Несоответствие типа: свойство TableNumber не принимает значение типа OleStr");
    }
}

// Before any call the properties already have values of their own kind. ModelParamValue is empty,
// not false, so an unread parameter can be told from an unsupported drive.
TEST_F(Dispatch, ANewControlReadsEmptyValuesAndNoError) {
    EXPECT_EQ(driver->TableNumber(), 0);
    EXPECT_EQ(Utf8(driver->INN()), "");
    EXPECT_FALSE(driver->IsDrawerOpen());
    EXPECT_TRUE(driver->ModelParamValue().IsEmpty());
}

TEST_F(Dispatch, ADescriptionFollowsEveryCallAndARefusalLeavesResultsAlone) {
    ASSERT_EQ(Register().code, 0);
    // The results of the successful registration are kept aside, because the refused second one
    // must not overwrite them with zeros or new numbers.
    const int32_t document = driver->DocumentNumber();
    const int32_t sign = driver->FiscalSign();
    EXPECT_ANSWER(Register(), 32, "ФН уже зарегистрирован");
    EXPECT_EQ(driver->DocumentNumber(), document);
    EXPECT_EQ(driver->FiscalSign(), sign);
    // A successful call after the refusal shows that the error text does not linger.
    EXPECT_ANSWER(Call("GetDeviceMetrics"), 0, "Ошибок нет");
}

// ShowProperties is left out because it has to work without a link; a new method that needs the
// link belongs in this list.
const char* const kEveryMethodButTheDialog[] = {
    "ReadTable",
    "WriteTable",
    "ReadModelParamValue",
    "GetDeviceMetrics",
    "GetECRStatus",
    "PrintReportWithCleaning",
    "FNGetStatus",
    "FNGetVersion",
    "FNGetExpirationTime",
    "FNBuildRegistrationReport",
    "FNBuildReregistrationReport",
    "FNGetFiscalizationResult",
    "FNCloseFiscalMode",
};

// The link is checked ahead of other conditions: the register is unregistered and no table cell is
// chosen, yet the answer is 1 and not a complaint about those.
TEST_F(Dispatch, WithNoLinkEveryCallFailsButTheDialogStillOpens) {
    ASSERT_EQ(device->SetFault(SimulatedFault::NoLink).Number(), 0);
    for (const char* method : kEveryMethodButTheDialog) {
        SCOPED_TRACE(method);
        EXPECT_ANSWER(Call(method), 1, "Нет связи с ККТ");
    }
    int opened = 0;
    // The hook runs inside ShowProperties and clears the fault there, so the dialog is a way back
    // from a lost link. The counter is declared before the hook, whose lambda refers to it.
    ScopedDialogHook dialog([&](EmulatorSettings& settings) {
        ++opened;
        EXPECT_EQ(settings.SetFault(SimulatedFault::None).Number(), 0);
    });
    EXPECT_ANSWER(Call("ShowProperties"), 0, "Ошибок нет");
    EXPECT_EQ(opened, 1);
    EXPECT_ANSWER(Call("GetECRStatus"), 0, "Ошибок нет");
}

// Registration and an open shift come first, so that closing the shift has something to close and
// the missing paper is what stops it.
TEST_F(Dispatch, WithoutPaperOnlyTheCallsThatPrintFail) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->OpenShift().Number(), 0);
    ASSERT_EQ(device->SetFault(SimulatedFault::PaperOut).Number(), 0);
    for (const char* method : {"PrintReportWithCleaning", "FNBuildRegistrationReport",
                               "FNBuildReregistrationReport", "FNCloseFiscalMode"}) {
        SCOPED_TRACE(method);
        EXPECT_ANSWER(Call(method), 3, "Нет бумаги");
    }
    for (const char* method :
         {"GetDeviceMetrics", "GetECRStatus", "FNGetStatus", "FNGetVersion", "FNGetExpirationTime"}) {
        SCOPED_TRACE(method);
        EXPECT_ANSWER(Call(method), 0, "Ошибок нет");
    }
    // The refused PrintReportWithCleaning came before this status was read, so a shift closed in
    // spite of the error would show here.
    EXPECT_EQ(driver->FNSessionState(), 1) << "the shift stays open";
}

// No hook is installed here, and a missing dialog counts as success, not as an error.
TEST_F(Dispatch, ShowPropertiesWithoutADialogAnswersZero) {
    EXPECT_ANSWER(Call("ShowProperties"), 0, "Ошибок нет");
}

TEST_F(Dispatch, ShowPropertiesGivesTheDialogThisRegistersSettings) {
    const EmulatorSettings* shown = nullptr;
    ScopedDialogHook dialog([&](EmulatorSettings& settings) { shown = &settings; });
    EXPECT_EQ(driver->ShowProperties(), 0);
    // The cast brings device to the interface type the hook received, so both addresses refer to
    // the same part of the object. Equality means the dialog gets the live settings and not a
    // copy.
    EXPECT_EQ(shown, static_cast<EmulatorSettings*>(device));
}

// Registration, a fault, the drive setting and the clock are all changed first, so a reset that
// missed one of the settings would show in the comparison of states.
TEST_F(Dispatch, FactoryResetBringsBackANewRegister) {
    ASSERT_EQ(Register().code, 0);
    ASSERT_EQ(device->SetFault(SimulatedFault::PaperOut).Number(), 0);
    ASSERT_EQ(device->SetFNSupported(false).Number(), 0);
    AdvanceDays(3);
    EXPECT_ANSWER(Settings(device->ResetToFactory()), 0, "Ошибок нет");
    // The expected state is built from now after the three days have passed, since the reset
    // happens at that moment and not when the test began.
    DeviceState factory = FactoryState(now);
    factory.computerTimeSeen = now; // saved with the reset
    EXPECT_EQ(device->State(), factory);
    // A second registration is normally refused with 32, so success here shows that the drive is
    // unregistered again.
    EXPECT_EQ(Register().code, 0);
}

} // namespace
