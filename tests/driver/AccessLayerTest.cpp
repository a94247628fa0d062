// The access layer against a scripted driver: the exact order of what each accessor sets, calls and
// reads, the message of a failed call, values passed unchanged, and the fiscal drive support question.

#include "driver/untDriver.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"
#include "support/FakeDispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The message of the Exception an action raises; fails the test when it raises nothing or another kind.
std::string DriverErrorOf(const std::function<void()>& action) {
    // Catching by reference keeps the type of the thrown object. An exception of a class derived
    // from Exception is therefore caught here too, and the typeid comparison is what tells it from
    // the plain driver error.
    try {
        action();
    } catch (const Exception& error) {
        EXPECT_EQ(typeid(error), typeid(Exception)) << "the driver error is the base Exception";
        return ToUtf8(error.Message());
    }
    // Reached only when the action returned normally. ADD_FAILURE does not end the test, so an
    // empty string goes back to the caller, whose comparison with the expected message then fails
    // as well.
    ADD_FAILURE() << "no error";
    return {};
}

// The accessors take no driver argument and work on the global Driver, which the scope makes the
// fake one for the length of a test. "fake" refers into "scope", so "scope" must stay declared
// before it: members are initialised in the order of their declaration.
class AccessLayer : public testing::Test {
protected:
    FakeDriverScope scope;
    FakeDispatch& fake = scope.Fake();
};

// An accessor call with fixed arguments and the complete log it must leave. The value a read
// returns is dropped here; other tests check it.
struct AccessorCase {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> log;
};

// GoogleTest finds this overload by the argument's namespace and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const AccessorCase& c, std::ostream* os) {
    *os << c.name;
}

class AccessorOrder : public AccessLayer, public testing::WithParamInterface<AccessorCase> {};

// The whole log is compared, so an extra, missing or swapped step fails. The order counts because
// ReadTable and WriteTable take no arguments and work on whatever the properties hold at the
// moment of the call.
TEST_P(AccessorOrder, SetsTableRowFieldThenValueThenCallsThenReads) {
    GetParam().run();
    EXPECT_THAT(fake.Log, ElementsAreArray(GetParam().log));
    // The properties stay set afterwards: row 1 and this accessor's table and field.
    EXPECT_EQ(fake.Value(DispId::RowNumber).AsInteger(), 1);
}

// The accessors' arguments are table and field; the row is not passed and is 1 in each log. The
// value is put before WriteTable but read after ReadTable, so ReadTableInt(19, 2) puts table 19,
// row 1 and field 2, calls, and only then gets the value.
INSTANTIATE_TEST_SUITE_P(
    Accessors, AccessorOrder,
    testing::Values(AccessorCase{"ReadTableStr",
                                 [] { ReadTableStr(18, 1); },
                                 {"put TableNumber=18", "put RowNumber=1", "put FieldNumber=1",
                                  "call ReadTable", "get ValueOfFieldString"}},
                    AccessorCase{"WriteTableStr",
                                 [] { WriteTableStr(19, 1, u"ofd.example.ru"); },
                                 {"put TableNumber=19", "put RowNumber=1", "put FieldNumber=1",
                                  "put ValueOfFieldString=ofd.example.ru", "call WriteTable"}},
                    AccessorCase{"ReadTableInt",
                                 [] { ReadTableInt(19, 2); },
                                 {"put TableNumber=19", "put RowNumber=1", "put FieldNumber=2",
                                  "call ReadTable", "get ValueOfFieldInteger"}},
                    AccessorCase{"WriteTableInt",
                                 [] { WriteTableInt(19, 3, 60); },
                                 {"put TableNumber=19", "put RowNumber=1", "put FieldNumber=3",
                                  "put ValueOfFieldInteger=60", "call WriteTable"}}));

// The texts would show any tidying on the way: blanks at the ends would be lost by trimming, the
// leading zeros of 0012345678 by a conversion to a number, and the last text is one character made
// of two UTF-16 units. Among the integers, 70000 does not fit 16 bits.
TEST_F(AccessLayer, ReadsReturnTheDriversValueUnchanged) {
    const std::u16string texts[] = {u"", u"   ", u"  0012345678  ", u"ООО «Ромашка» ", u"\U0001F600"};
    for (const auto& text : texts) {
        SCOPED_TRACE(ToUtf8(text));
        fake.SetValue(DispId::ValueOfFieldString, OleVariant(text));
        EXPECT_EQ(ReadTableStr(18, 7), text);
    }
    for (const int32_t value : {0, -1, 70000, INT32_MIN, INT32_MAX}) {
        fake.SetValue(DispId::ValueOfFieldInteger, OleVariant(value));
        EXPECT_EQ(ReadTableInt(19, 2), value);
    }
}

TEST_F(AccessLayer, WritesPassTheValueUnchanged) {
    // A write returns nothing, so the value is looked up in the fake's property afterwards.
    // Negative and extreme numbers must arrive as they are, with no range check by the accessor.
    for (const int32_t value : {-1, -70000, 70000, INT32_MIN, INT32_MAX}) {
        WriteTableInt(19, 2, value);
        EXPECT_EQ(fake.Value(DispId::ValueOfFieldInteger), OleVariant(value));
    }
    for (const std::u16string text : {u"", u"  ИП Иванов  ", u"https://nalog.gov.ru/ "}) {
        WriteTableStr(18, 9, text);
        EXPECT_EQ(fake.Value(DispId::ValueOfFieldString), OleVariant(text));
    }
}

// Code 3 with its description gives "Ошибка 3, Некорректное значение поля". A refusal appears as a
// result code of the call, so the accessor has to check it after WriteTable and fetch the text
// from the driver.
TEST_F(AccessLayer, RefusedWriteComesBackAsTheDriverError) {
    fake.SetResult("WriteTable", 3);
    fake.SetValue(DispId::ResultCodeDescription, OleVariant(u"Некорректное значение поля"));
    EXPECT_EQ(DriverErrorOf([] { WriteTableInt(19, 2, -1); }), "Ошибка 3, Некорректное значение поля");
    // The value went to the driver as given; the refusal was read after the call.
    EXPECT_THAT(fake.Log,
                ElementsAre("put TableNumber=19", "put RowNumber=1", "put FieldNumber=2",
                            "put ValueOfFieldInteger=-1", "call WriteTable", "get ResultCodeDescription"));
}

// Both readers must raise the error before they touch the value property, which could still hold
// the value of an earlier read.
TEST_F(AccessLayer, FailedReadReturnsNoValue) {
    fake.SetResult("ReadTable", -1);
    fake.SetValue(DispId::ResultCodeDescription, OleVariant(u"Нет связи"));
    EXPECT_EQ(DriverErrorOf([] { ReadTableStr(18, 1); }), "Ошибка -1, Нет связи");
    EXPECT_EQ(DriverErrorOf([] { ReadTableInt(18, 2); }), "Ошибка -1, Нет связи");
    // Searching with rfind from position 0 can match only at the start of the entry, so this is a
    // prefix test. The prefix covers the string and the integer property at once.
    for (const auto& entry : fake.Log)
        EXPECT_EQ(entry.rfind("get ValueOfField", 0), std::string::npos) << entry;
    // The properties set before the failing call stay set.
    EXPECT_EQ(fake.Value(DispId::TableNumber).AsInteger(), 18);
    // Field 2 comes from the second of the two failed reads; the first had set field 1.
    EXPECT_EQ(fake.Value(DispId::FieldNumber).AsInteger(), 2);
}

// A description is set so that the driver has one to offer, and the empty log shows that success
// does not even ask for it.
TEST_F(AccessLayer, CheckDriverResultZeroReadsNothing) {
    fake.SetValue(DispId::ResultCodeDescription, OleVariant(u"Ошибок нет"));
    CheckDriverResult(0);
    EXPECT_TRUE(fake.Log.empty());
}

struct ResultCase {
    int32_t code;
    std::u16string description;
    std::string message;
};

// The message is "Ошибка ", the signed decimal code, a comma with a space, and the description as
// it stands. The code is taken from the argument, so the description is the only thing read from
// the driver.
TEST_F(AccessLayer, CheckDriverResultMessage) {
    const ResultCase cases[] = {
        {-1, u"Нет связи", "Ошибка -1, Нет связи"},
        {1, u"Неверный пароль", "Ошибка 1, Неверный пароль"},
        {INT32_MIN, u"x", "Ошибка -2147483648, x"},
        {INT32_MAX, u"x", "Ошибка 2147483647, x"},
        {5, u"", "Ошибка 5, "}, // an empty description still gets ", "
        {-3, u" Описание с пробелами. ", "Ошибка -3,  Описание с пробелами. "}, // unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The log grows from case to case, and the check below expects the one read of this case
        // to be its entire content.
        fake.Log.clear();
        fake.SetValue(DispId::ResultCodeDescription, OleVariant(c.description));
        EXPECT_EQ(DriverErrorOf([&] { CheckDriverResult(c.code); }), c.message);
        EXPECT_THAT(fake.Log, ElementsAre("get ResultCodeDescription"));
    }
}

// Both checks pass the same code 2 and get different texts, so the description cannot be kept from
// an earlier check or looked up by code.
TEST_F(AccessLayer, DescriptionIsReadAtTheMomentOfTheCheck) {
    fake.QueueValues(DispId::ResultCodeDescription, {OleVariant(u"первая"), OleVariant(u"вторая")});
    EXPECT_EQ(DriverErrorOf([] { CheckDriverResult(2); }), "Ошибка 2, первая");
    EXPECT_EQ(DriverErrorOf([] { CheckDriverResult(2); }), "Ошибка 2, вторая");
}

// Here the automation call itself fails and there is no result code to check, so EOleException
// must come through as it is. In the second half the value property cannot be set, and WriteTable
// must not be called, since it would write whatever value was there before.
TEST_F(AccessLayer, AutomationFailureIsNotTurnedIntoTheDriverMessage) {
    fake.FailMethod("ReadTable");
    EXPECT_THROW(ReadTableStr(18, 1), EOleException);
    fake.FailProperty(DispId::ValueOfFieldInteger);
    EXPECT_THROW(WriteTableInt(19, 2, 1), EOleException);
    EXPECT_EQ(fake.CallCount("WriteTable"), 0);
}

struct FNCase {
    const char* what;
    OleVariant value;
    bool supported;
};

void PrintTo(const FNCase& c, std::ostream* os) {
    *os << c.what;
}

class FNSupport : public AccessLayer, public testing::WithParamInterface<FNCase> {};

// The log has to match as a whole: parameter number first, then the call, then the value. It also
// shows that the value is read once, whatever its type.
TEST_P(FNSupport, AnswersWhetherParameter71ReadsTrue) {
    fake.SetValue(DispId::ModelParamValue, GetParam().value);
    EXPECT_EQ(IsFNSupported(), GetParam().supported);
    EXPECT_THAT(fake.Log,
                ElementsAre("put ModelParamNumber=71", "call ReadModelParamValue", "get ModelParamValue"));
}

// The parameter may arrive as a type other than Boolean. The integer -1, which is how automation
// stores true, counts as yes, while the integer 1 does not. A Boolean holding the bits 1 still
// counts as true, and of the texts "True" does but "1" does not.
INSTANTIATE_TEST_SUITE_P(Values, FNSupport,
                         testing::Values(FNCase{"Boolean true", OleVariant::Boolean(true), true},
                                         FNCase{"Boolean false", OleVariant::Boolean(false), false},
                                         FNCase{"Boolean bits 1", OleVariant::BooleanBits(1), true},
                                         FNCase{"integer -1", OleVariant(-1), true},
                                         FNCase{"integer 1", OleVariant(1), false},
                                         FNCase{"integer 0", OleVariant(0), false},
                                         FNCase{"empty", OleVariant(), false},
                                         FNCase{"text True", OleVariant(u"True"), true},
                                         FNCase{"text 1", OleVariant(u"1"), false}));

TEST_F(AccessLayer, FailedParameterReadAnswersNoEvenWhenAnEarlierValueSaysYes) {
    // An earlier read left true in the driver; this one fails.
    fake.SetValue(DispId::ModelParamValue, OleVariant::Boolean(true));
    // Shows that the value left in the driver really reads as yes. Without this, the answers of no
    // in the loop could come from the value and not from the failed call.
    ASSERT_TRUE(IsFNSupported());
    for (const int32_t code : {-1, 1, 0x7E}) {
        SCOPED_TRACE(code);
        fake.Log.clear();
        fake.SetResult("ReadModelParamValue", code);
        // Starts as true, so the check below passes only if the function returned and answered no.
        bool answer = true;
        EXPECT_NO_THROW(answer = IsFNSupported());
        EXPECT_FALSE(answer);
        EXPECT_EQ(fake.Log.front(), "put ModelParamNumber=71");
        // The code is not checked: no description is read.
        for (const auto& entry : fake.Log)
            EXPECT_NE(entry, "get ResultCodeDescription");
    }
    // The value was never changed, so the answer turns back to yes through the result code alone.
    fake.SetResult("ReadModelParamValue", 0);
    EXPECT_TRUE(IsFNSupported());
}

} // namespace
