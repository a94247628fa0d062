// The dispatch identifiers and kinds of the driver contract, and that the typed wrapper reaches each
// property by its own identifier: a wrong number here talks to the wrong property of a real control.

#include "driver/QuorvelLib_TLB.h"
#include "driver/untDriver.h"
#include "support/FakeDispatch.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The number is what a call to the control is made with, and the kind is the type the value is
// expected to have. Both are compared with what the driver's own table answers for that number.
struct ContractProperty {
    const char* name;
    int32_t dispId;
    PropertyKind kind;
};

// Short names that keep each row of the table on one line. O marks a property whose value has no
// fixed type; ModelParamValue is the only row with it.
constexpr PropertyKind I = PropertyKind::Int, S = PropertyKind::Str, D = PropertyKind::Date,
                       B = PropertyKind::Bool, O = PropertyKind::Var;

// As the contract lists them.
const ContractProperty kContract[] = {
    {"TableNumber", 223, I},
    {"RowNumber", 206, I},
    {"FieldNumber", 147, I},
    {"ValueOfFieldString", 246, S},
    {"ValueOfFieldInteger", 245, I},
    {"ModelParamNumber", 1904, I},
    {"ModelParamValue", 1903, O},
    {"UDescription", 236, S},
    {"ResultCodeDescription", 202, S},
    {"ECRMode", 137, I},
    {"ECRModeDescription", 139, S},
    {"ECRSoftVersion", 142, S},
    {"ECRBuild", 134, I},
    {"ECRSoftDate", 141, D},
    {"ECRAdvancedMode", 132, I},
    {"ECRAdvancedModeDescription", 133, S},
    {"ECRModeStatus", 481, I},
    {"OpenDocumentNumber", 186, I},
    {"SessionNumber", 209, I},
    {"Date", 122, D},
    {"Time", 228, D},
    {"INN", 162, S},
    {"ECRFlags", 135, I},
    {"QuantityPointPosition", 470, B},
    {"PresenterOut", 548, B},
    {"PresenterIn", 547, B},
    {"IsDrawerOpen", 165, B},
    {"LidPositionSensor", 176, B},
    {"ReceiptRibbonLever", 196, B},
    {"JournalRibbonLever", 167, B},
    {"ReceiptRibbonOpticalSensor", 197, B},
    {"JournalRibbonOpticalSensor", 168, B},
    {"PointPosition", 190, B},
    {"SlipDocumentIsPresent", 211, B},
    {"SlipDocumentIsMoving", 210, B},
    {"ReceiptRibbonIsPresent", 195, B},
    {"JournalRibbonIsPresent", 166, B},
    {"FNLifeState", 2100, I},
    {"FNCurrentDocument", 2101, I},
    {"FNDocumentData", 2102, I},
    {"FNSessionState", 2103, I},
    {"FNWarningFlags", 2104, I},
    {"SerialNumber", 208, S},
    {"DocumentNumber", 128, I},
    {"FNSoftVersion", 2105, S},
    {"FNSoftType", 2111, I},
    {"FreeRegistration", 161, I},
    {"RegistrationNumber", 199, I},
    {"KKTRegistrationNumber", 2115, S},
    {"TaxType", 2116, I},
    {"WorkMode", 2117, I},
    {"RegistrationReasonCode", 2164, I},
    {"FiscalSign", 2114, I},
};

// Looks up each row by its number and compares the name and kind found there. The check goes one
// way: a property that the driver's table has but this list lacks goes unnoticed, so a new
// property needs a row here as well.
TEST(DispatchTable, EveryPropertyOfTheContractHasItsNumberAndKind) {
    std::set<int32_t> seen;
    for (const auto& p : kContract) {
        SCOPED_TRACE(p.name);
        // insert reports false in "second" when the number is already in the set, which catches a
        // row copied without changing its number.
        EXPECT_TRUE(seen.insert(p.dispId).second) << "listed twice";
        const char* name = PropertyName(p.dispId);
        // Must end the test at once, because the next line builds a std::string from the pointer
        // and that is undefined for null.
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(name), p.name);
        PropertyKind kind{};
        ASSERT_TRUE(PropertyKindOf(p.dispId, kind));
        EXPECT_EQ(kind, p.kind);
    }
    // Numbers outside the contract are refused and not guessed at: 0 has no name, and 1905, right
    // after ModelParamNumber's 1904, has no kind.
    EXPECT_EQ(PropertyName(0), nullptr);
    PropertyKind kind{};
    EXPECT_FALSE(PropertyKindOf(1905, kind));
}

TEST(DispatchTable, EveryMethodOfTheContractIsKnown) {
    for (const char* method :
         {"ShowProperties", "ReadTable", "WriteTable", "ReadModelParamValue", "GetDeviceMetrics",
          "GetECRStatus", "PrintReportWithCleaning", "FNGetStatus", "FNGetVersion", "FNGetExpirationTime",
          "FNBuildRegistrationReport", "FNBuildReregistrationReport", "FNGetFiscalizationResult",
          "FNCloseFiscalMode"})
        EXPECT_TRUE(IsContractMethod(method)) << method;
    // Method names are matched with their exact case, so "readtable" is not taken for ReadTable.
    EXPECT_FALSE(IsContractMethod("readtable"));
    EXPECT_FALSE(IsContractMethod(""));
}

// Uses the plain numbers of the contract instead of the DispId constants. If the wrapper and the
// test shared a wrong constant, they would agree with each other and the mistake would stay
// hidden.
TEST(DispatchTable, TypedWrapperGoesByTheContractsNumbers) {
    FakeDriverScope scope;
    FakeDispatch& fake = scope.Fake();
    // One property of each kind is read through the wrapper: integer, string, date, Boolean and
    // variant. The quarter in 44000.25 shows that the time of day survives, here 06:00, and the
    // variant must come back as the integer -1 without being turned into a Boolean.
    fake.SetValue(223, OleVariant(18));
    fake.SetValue(246, OleVariant(u"0012345678"));
    fake.SetValue(141, OleVariant::Date(44000.25));
    fake.SetValue(165, OleVariant::BooleanBits(1));
    fake.SetValue(1903, OleVariant(-1));
    EXPECT_EQ(Driver->TableNumber(), 18);
    EXPECT_EQ(Driver->ValueOfFieldString(), u"0012345678");
    EXPECT_DOUBLE_EQ(Driver->ECRSoftDate(), 44000.25);
    EXPECT_TRUE(Driver->IsDrawerOpen());
    EXPECT_EQ(Driver->ModelParamValue(), OleVariant(-1));

    // The other direction: each setter must land on its own number. The 0.5 given to SetTime has
    // to be stored as a date value, not as a plain number.
    Driver->SetRegistrationReasonCode(4);
    Driver->SetKKTRegistrationNumber(u"0000000001012345");
    Driver->SetTime(0.5);
    EXPECT_EQ(fake.Value(2164), OleVariant(4));
    EXPECT_EQ(fake.Value(2115), OleVariant(u"0000000001012345"));
    EXPECT_EQ(fake.Value(228), OleVariant::Date(0.5));
    // A method with no scripted result answers 0, the code for success. The list of calls holds
    // methods only, so the property writes above do not appear in it.
    EXPECT_EQ(Driver->FNCloseFiscalMode(), 0);
    EXPECT_EQ(fake.Calls(), std::vector<std::string>{"FNCloseFiscalMode"});
}

} // namespace
