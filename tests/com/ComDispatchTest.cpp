// The adapter for the installed control against the test register server "KktReg.TestRegister": made
// by ProgID in process and driven through the access layer the pages use, so every value crosses a real
// IDispatch boundary as a VARIANT.

#include "TestRegisterServer.h"
#include "TestSwitches.h"

#include "app/DefaultBackend.h"
#include "driver/com/ComDispatch.h"
#include "driver/untDriver.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <string>

namespace {

const std::u16string kProgId = u"KktReg.TestRegister";

std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& error) {
        return ToUtf8(error.Message());
    }
    return "<no error>";
}

class ComDriver : public testing::Test {
protected:
    void SetUp() override {
        FreeDriver();
        ClearServerSwitches();
        SetDriverBackendFactory([] { return CreateComDispatch(kProgId); });
        CreateDriver();
        ASSERT_NE(Driver, nullptr);
        Log(); // the log starts with this test
    }
    void TearDown() override {
        FreeDriver();
        ClearServerSwitches();
        SetDriverBackendFactory(CreateDefaultBackend);
    }

    IQuorvelDispatch& Control() { return Driver->Backend(); }
    std::string Log() { return ToUtf8(Control().GetProperty(TestMember::CallLog).AsString()); }
    std::string Shape() { return ToUtf8(Control().GetProperty(TestMember::EchoShape).AsString()); }
    OleVariant Echo(const OleVariant& value) {
        Control().SetProperty(TestMember::Echo, value);
        return Control().GetProperty(TestMember::Echo);
    }
};

TEST_F(ComDriver, TableAccessorsSetTableRowFieldInOrderThenCallByName) {
    // Factory serial number of the simulated register: table 18 field 1.
    EXPECT_EQ(ReadTableStr(18, 1), u"00107700001234");
    EXPECT_EQ(Log(), "put 223\nput 206\nput 147\nnames ReadTable\ncall ReadTable\nget 246\n");

    WriteTableStr(18, 7, u"ООО «Ромашка»");
    EXPECT_EQ(Log(), "put 223\nput 206\nput 147\nput 246\nnames WriteTable\ncall WriteTable\n");
    EXPECT_EQ(ReadTableStr(18, 7), u"ООО «Ромашка»");
    EXPECT_EQ(Log(), "put 223\nput 206\nput 147\ncall ReadTable\nget 246\n") << "names asked once per method";

    WriteTableInt(19, 2, 21101);
    EXPECT_EQ(Log(), "put 223\nput 206\nput 147\nput 245\ncall WriteTable\n");
    EXPECT_EQ(ReadTableInt(19, 2), 21101);
    EXPECT_EQ(Log(), "put 223\nput 206\nput 147\ncall ReadTable\nget 245\n");
    EXPECT_EQ(Driver->RowNumber(), 1);
    EXPECT_EQ(Driver->TableNumber(), 19);
    EXPECT_EQ(Driver->FieldNumber(), 2);
}

TEST_F(ComDriver, TableTextsComeBackUnchanged) {
    const std::u16string texts[] = {u"  Ж ж  ", u"", u"Пушкина, 1 — офис №5", std::u16string(128, u'Щ')};
    for (const auto& text : texts) {
        SCOPED_TRACE(ToUtf8(text));
        WriteTableStr(18, 9, text); // address of settlement, up to 128 characters
        EXPECT_EQ(ReadTableStr(18, 9), text);
    }
}

TEST_F(ComDriver, ARefusalBecomesTheErrorWithTheRegistersRussianDescription) {
    EXPECT_EQ(MessageOf([] { WriteTableStr(18, 12, u"7700000000123"); }),
              "Ошибка 25, Слишком длинная строка: поле 12 таблицы 18 (ИНН ОФД), не более 12 символов");
    EXPECT_EQ(
        MessageOf([] { WriteTableInt(19, 2, -1); }),
        "Ошибка 26, Значение вне допустимого диапазона: поле 2 таблицы 19 (порт сервера ОФД), от 0 до 65535");
    EXPECT_EQ(ReadTableInt(19, 2), 7790) << "the refused writes changed nothing";
}

TEST_F(ComDriver, StringsCrossAsBstrsOfTheirFullLength) {
    const std::u16string texts[] = {
        u"Регистрация ККТ",           u"", std::u16string(u"до\0после", 8), u"\U0001F600 ёЁ",
        std::u16string(100000, u'Ж'),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(ToUtf8(text.substr(0, 20)));
        const OleVariant back = Echo(OleVariant(text));
        EXPECT_EQ(Shape(), "VT_BSTR " + std::to_string(text.size()));
        EXPECT_EQ(back.GetKind(), OleVariant::Kind::String);
        EXPECT_EQ(back.AsString(), text);
    }
}

TEST_F(ComDriver, BooleansAreMinusOneOnTheWireAndAnyNonZeroIsTrue) {
    EXPECT_EQ(Echo(OleVariant::Boolean(true)), OleVariant::Boolean(true));
    EXPECT_EQ(Shape(), "VT_BOOL -1");
    EXPECT_EQ(Echo(OleVariant::Boolean(false)), OleVariant::Boolean(false));
    EXPECT_EQ(Shape(), "VT_BOOL 0");

    // Model parameter 71 of the simulated register: a fiscal drive is supported.
    EXPECT_TRUE(IsFNSupported());
    // Every sensor of a closed, idle register reads false.
    ASSERT_EQ(Driver->GetECRStatus(), 0);
    EXPECT_FALSE(Driver->IsDrawerOpen());
}

TEST_F(ComDriver, DatesCrossAsOleDates) {
    for (const double date : {45366.5, -1.25, 0.0}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(Echo(OleVariant::Date(date)), OleVariant::Date(date));
    }
    Echo(OleVariant::Date(45366.5));
    EXPECT_EQ(Shape(), "VT_DATE 45366.5");
    // The register's own clock comes back as a date.
    ASSERT_EQ(Driver->GetECRStatus(), 0);
    EXPECT_EQ(Control().GetProperty(DispId::Date).GetKind(), OleVariant::Kind::Date);
    EXPECT_GT(Driver->Date(), 45000.0);
}

TEST_F(ComDriver, FreeingTheDriverReleasesTheControlAndTheApartment) {
    EXPECT_EQ(Control().GetProperty(TestMember::Instances), OleVariant(1));
    // While the control lives the thread is a single-threaded apartment.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    FreeDriver();
    // Released: the thread may now enter any apartment (and leaves it again).
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    EXPECT_EQ(again, S_OK);
    if (SUCCEEDED(again))
        CoUninitialize();
    CreateDriver();
    EXPECT_EQ(Control().GetProperty(TestMember::Instances), OleVariant(1)) << "the first instance is gone";
}

TEST_F(ComDriver, OleInitialisedByTheToolkitBeforehandIsKept) {
    FreeDriver();
    ASSERT_EQ(OleInitialize(nullptr), S_OK); // as the toolkit does at start
    CreateDriver();
    EXPECT_EQ(ReadTableStr(18, 1), u"00107700001234");
    FreeDriver();
    // The toolkit's own reference is still there: OLE stays initialised until it gives it back.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();
    OleUninitialize();
}

} // namespace
