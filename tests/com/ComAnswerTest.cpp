// What the access layer reads when the test control answers a property with another kind than the
// contract's, and what the user reads when the control fails in each of the ways controls report errors.

#include "SwitchedDriver.h"

#include "TestRegisterServer.h"

#include "driver/com/ComError.h"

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

// Each row on a driver of its own: the control answers the property as the row says, and the program
// reads the row's value, or the error it shows.
template <size_t N> void ExpectAnswers(const AnswerCase (&cases)[N]) {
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
        // A member outside the contract answering a null reference is an error, not a crash.
        {L"Echo", L"VT_BYREF null",
         [] { return ToUtf8(Driver->Backend().GetProperty(TestMember::Echo).AsString()); },
         "<error> " + ToUtf8(SystemErrorText(E_POINTER)) + ": DISPID 9001"},
    };
    ExpectAnswers(cases);
}

// A method's answer is its result code: one that is no number must never read as 0, the code of success,
// or a failed registration would print the document number and fiscal sign of an older document.
TEST_F(SwitchedDriver, AMethodThatAnswersNoNumberIsAnErrorNamingItNeverSuccess) {
    const std::string noCode = "<error> Метод FNBuildRegistrationReport не вернул код результата";
    const struct {
        const wchar_t* answer;
        std::string expected;
    } cases[] = {
        {L"VT_EMPTY", noCode},
        {L"VT_NULL", noCode},
        {L"VT_BSTR", noCode}, // the register's code as text
        {L"VT_BSTR ноль", noCode},
        {L"VT_BOOL", noCode},
        {L"VT_BYREF null", noCode},
        // Numbers of another kind, or a reference to one, are the code: the register refuses a report
        // with an empty taxpayer number by its code 40 (wrong INN length).
        {L"VT_I2", "40"},
        {L"VT_R8", "40"},
        {L"VT_BYREF", "40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(std::u16string(c.answer, c.answer + wcslen(c.answer))));
        SetServerSwitch(std::wstring(TestSwitch::AnswerPrefix) + L"FNBuildRegistrationReport", c.answer);
        CreateDriver();
        std::string code;
        const std::string error =
            MessageOf([&] { code = std::to_string(Driver->FNBuildRegistrationReport()); });
        EXPECT_EQ(error == "<no error>" ? code : "<error> " + error, c.expected);
        FreeDriver();
        ClearServerSwitches();
    }
}

// The thread's locale for the length of a test, given back afterwards.
class ThreadLocale {
public:
    explicit ThreadLocale(LCID locale) : FSaved(GetThreadLocale()) { SetThreadLocale(locale); }
    ~ThreadLocale() { SetThreadLocale(FSaved); }

private:
    LCID FSaved;
};

const LCID kRussian = MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), SORT_DEFAULT);

// On a Russian system a control writes dates day first and decimals with a comma; what it writes must be
// read in that same locale, which is also the one the control is told.
TEST_F(SwitchedDriver, TextAnswersAreReadInTheLocaleTheCallWasMadeIn) {
    // The simulated register's firmware date, as the control answers it without any switch.
    CreateDriver();
    const double firmwareDate = Driver->ECRSoftDate();
    FreeDriver();

    const ThreadLocale russian(kRussian);
    const std::string mismatch = "<error> " + ToUtf8(SystemErrorText(DISP_E_TYPEMISMATCH)) + ": FiscalSign";
    const AnswerCase cases[] = {
        // 5 March 2024 18:00 is 45356.75, 15 March 2024 18:00 is 45366.75.
        {L"Date", L"VT_BSTR 05.03.2024 18:00:00", [] { return Number(Driver->Date()); }, "45356.75"},
        {L"Date", L"VT_BSTR 15.03.2024 18:00:00", [] { return Number(Driver->Date()); }, "45366.75"},
        {L"FiscalSign", L"VT_BSTR 3,5", [] { return std::to_string(Driver->FiscalSign()); }, mismatch},
        {L"FiscalSign", L"VT_BSTR 35", [] { return std::to_string(Driver->FiscalSign()); }, "35"},
        {L"TableNumber", L"VT_R8 18", [] { return std::to_string(Driver->TableNumber()); }, "18"},
    };
    ExpectAnswers(cases);

    // The control formats its date as text in the locale it is told, and it comes back the same date.
    SetServerSwitch(TestSwitch::AnswerLocale, L"call");
    SetServerSwitch(std::wstring(TestSwitch::AnswerPrefix) + L"ECRSoftDate", L"VT_BSTR");
    SetServerSwitch(TestSwitch::AskLocale, L"1");
    CreateDriver();
    EXPECT_EQ(Number(Driver->ECRSoftDate()), Number(firmwareDate));
    // The client site tells the control the same locale.
    EXPECT_EQ(ServerHostLog(),
              "CreateInstance\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\nLocaleID 1049\n");
}

struct FailureCase {
    const wchar_t* way;
    std::string message;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> switches = {};
};

TEST_F(SwitchedDriver, AControlsErrorShowsItsDescriptionOrTheSystemsTextWithTheMember) {
    const FailureCase cases[] = {
        {L"scode", "Нет связи с ККТ"},
        {L"deferred", "Нет связи с ККТ"},
        {L"errorinfo", "Нет связи с ККТ"},
        {L"wcode", "Ошибка драйвера 7001: ReadTable (KktReg.TestRegister)"},
        // Wine's text for E_FAIL is "Call failed." with its full stop; the error display adds its own.
        {L"empty", "Call failed: ReadTable (KktReg.TestRegister)"},
        {L"bare", "Ошибка драйвера без кода и описания: ReadTable"},
        // An error object left by a component inside the control, which says it sets none of its own.
        {L"stale", ToUtf8(SystemErrorText(E_FAIL)) + ": ReadTable", {{TestSwitch::ErrorInfoSupport, L"no"}}},
        // The same object where the control says it is its own.
        {L"stale", "Ошибка внутреннего компонента"},
        // A control that says so for its own dual interface only.
        {L"errorinfo", "Нет связи с ККТ", {{TestSwitch::ErrorInfoSupport, L"interface"}}},
        // A control that replaces the call's error object when it is asked whether to trust it: the
        // object the call left is the one shown.
        {L"errorinfo", "Нет связи с ККТ", {{TestSwitch::ReplaceErrorInfo, L"QueryInterface"}}},
        {L"errorinfo", "Нет связи с ККТ", {{TestSwitch::ReplaceErrorInfo, L"InterfaceSupportsErrorInfo"}}},
        {L"errorinfo",
         "Нет связи с ККТ",
         {{TestSwitch::ErrorInfoSupport, L"interface"}, {TestSwitch::ReplaceErrorInfo, L"GetTypeInfo"}}},
        // And one it does not trust stays unshown.
        {L"stale",
         ToUtf8(SystemErrorText(E_FAIL)) + ": ReadTable",
         {{TestSwitch::ErrorInfoSupport, L"no"},
          {TestSwitch::ReplaceErrorInfo, L"InterfaceSupportsErrorInfo"}}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(ToUtf8(std::u16string(c.way, c.way + wcslen(c.way))));
        for (const auto& [name, value] : c.switches)
            SetServerSwitch(name, value);
        SetServerSwitch(std::wstring(TestSwitch::FailPrefix) + L"ReadTable", c.way);
        CreateDriver();
        EXPECT_EQ(MessageOf([] { ReadTableStr(18, 1); }), c.message);
        FreeDriver();
        ClearServerSwitches();
    }
}

TEST_F(SwitchedDriver, AFailureTheSystemDescribesNamesTheMember) {
    CreateDriver();
    EXPECT_EQ(
        MessageOf([] { Driver->Backend().CallMethod("PrintEverything"); }),
        "Драйвер KktReg.TestRegister не совпадает с ожидаемым: метод PrintEverything в нём отсутствует");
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
