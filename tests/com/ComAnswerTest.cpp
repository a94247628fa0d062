// What the access layer reads when the test control answers a property with another kind than the
// contract's, and what the user reads when the control fails in each of the ways controls report errors.

#include "SwitchedDriver.h"

#include "TestRegisterServer.h"

#include <ole2.h>

#include <cstdio>

namespace {

std::string Number(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

struct AnswerCase {
    const wchar_t* property;
    const wchar_t* answer;
    std::function<std::string()> read;
    std::string expected;
};

TEST_F(SwitchedDriver, EachPropertyIsReadAsTheContractsKindWhateverKindTheControlAnswersWith) {
    const AnswerCase cases[] = {
        // 15 March 2024 18:00 is 45366.75: the time of day must survive.
        {L"Date", L"VT_R8 45366.75", [] { return Number(Driver->Date()); }, "45366.75"},
        {L"Date", L"VT_R4 45366.75", [] { return Number(Driver->Date()); }, "45366.75"},
        {L"Date", L"VT_BSTR 03/15/2024 18:00:00", [] { return Number(Driver->Date()); }, "45366.75"},
        {L"Time", L"VT_R8 0.75", [] { return Number(Driver->Time()); }, "0.75"},
        // Fiscal sign 3000000000 and document number 4294967295 are unsigned 32-bit values.
        {L"FiscalSign", L"VT_I8 3000000000",
         [] { return std::to_string(static_cast<uint32_t>(Driver->FiscalSign())); }, "3000000000"},
        {L"FiscalSign", L"VT_R8 3000000000",
         [] { return std::to_string(static_cast<uint32_t>(Driver->FiscalSign())); }, "3000000000"},
        {L"FiscalSign", L"VT_DECIMAL 3000000000",
         [] { return std::to_string(static_cast<uint32_t>(Driver->FiscalSign())); }, "3000000000"},
        {L"DocumentNumber", L"VT_UI8 4294967295", [] { return std::to_string(Driver->DocumentNumber()); },
         "-1"},
        {L"ECRMode", L"VT_I8 -2147483648", [] { return std::to_string(Driver->ECRMode()); }, "-2147483648"},
        {L"FiscalSign", L"VT_I8 4294967296", [] { return std::to_string(Driver->FiscalSign()); },
         "<error> OLE error 8002000A: FiscalSign"},
        {L"FiscalSign", L"VT_I8 -2147483649", [] { return std::to_string(Driver->FiscalSign()); },
         "<error> OLE error 8002000A: FiscalSign"},
        {L"FiscalSign", L"VT_BSTR двенадцать", [] { return std::to_string(Driver->FiscalSign()); },
         "<error> OLE error 80020005: FiscalSign"},
        // Table 18 was selected before the read.
        {L"TableNumber", L"VT_BSTR", [] { return std::to_string(Driver->TableNumber()); }, "18"},
        {L"TableNumber", L"VT_BYREF", [] { return std::to_string(Driver->TableNumber()); }, "18"},
        {L"TableNumber", L"VT_BYREF null", [] { return std::to_string(Driver->TableNumber()); },
         "<error> OLE error 80004003: TableNumber"},
        {L"IsDrawerOpen", L"VT_BSTR True", [] { return std::to_string(Driver->IsDrawerOpen()); }, "1"},
        {L"IsDrawerOpen", L"VT_I2 0", [] { return std::to_string(Driver->IsDrawerOpen()); }, "0"},
        {L"SerialNumber", L"VT_I8 12345678", [] { return ToUtf8(Driver->SerialNumber()); }, "12345678"},
        // Model parameter 71 of the simulated register (fiscal drive support) is true.
        {L"ModelParamValue", L"VT_BYREF", [] { return std::to_string(IsFNSupported()); }, "1"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(ToUtf8(std::u16string(c.property, c.property + wcslen(c.property))) + " " +
                     ToUtf8(std::u16string(c.answer, c.answer + wcslen(c.answer))));
        SetServerSwitch(std::wstring(TestSwitch::AnswerPrefix) + c.property, c.answer);
        CreateDriver();
        Driver->SetTableNumber(18);
        std::string read;
        const std::string error = MessageOf([&] { read = c.read(); });
        EXPECT_EQ(error == "<no error>" ? read : "<error> " + error, c.expected);
        FreeDriver();
        ClearServerSwitches();
    }
}

struct FailureCase {
    const wchar_t* way;
    std::string message;
};

TEST_F(SwitchedDriver, AControlsErrorShowsItsDescriptionOrTheSystemsTextWithTheMember) {
    const FailureCase cases[] = {
        {L"scode", "Нет связи с ККТ"},
        {L"deferred", "Нет связи с ККТ"},
        {L"errorinfo", "Нет связи с ККТ"},
        {L"wcode", "Ошибка драйвера 7001: ReadTable (KktReg.TestRegister)"},
        // Wine's text for E_FAIL is "Call failed." with its full stop; the error display adds its own.
        {L"empty", "Call failed: ReadTable (KktReg.TestRegister)"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(ToUtf8(std::u16string(c.way, c.way + wcslen(c.way))));
        SetServerSwitch(std::wstring(TestSwitch::FailPrefix) + L"ReadTable", c.way);
        CreateDriver();
        EXPECT_EQ(MessageOf([] { ReadTableStr(18, 1); }), c.message);
        FreeDriver();
        ClearServerSwitches();
    }
}

TEST_F(SwitchedDriver, AFailureTheSystemDescribesNamesTheMember) {
    CreateDriver();
    EXPECT_EQ(MessageOf([] { Driver->Backend().CallMethod("PrintEverything"); }),
              "OLE error 80020006: PrintEverything");
    EXPECT_EQ(MessageOf([] { Driver->Backend().GetProperty(4321); }), "OLE error 80020003: DISPID 4321");
    // The system's coercion of the argument refuses the text for an integer property.
    EXPECT_EQ(
        MessageOf([] { Driver->Backend().SetProperty(DispId::TableNumber, OleVariant(u"восемнадцать")); }),
        "OLE error 80020005: TableNumber");
    // The control still answers afterwards.
    EXPECT_EQ(ReadTableStr(18, 1), u"00107700001234");
}

TEST_F(SwitchedDriver, AnErrorObjectLeftFromBeforeIsNotTakenForTheCallsOwn) {
    CreateDriver();
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(L"Старая ошибка другого вызова"));
    IErrorInfo* stale = nullptr;
    create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&stale));
    SetErrorInfo(0, stale);
    stale->Release();
    create->Release();
    EXPECT_EQ(MessageOf([] { Driver->Backend().GetProperty(4321); }), "OLE error 80020003: DISPID 4321");
}

} // namespace
