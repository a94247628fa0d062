// The control hosted as an OLE control container hosts it: the sequence the test control sees for each
// kind of control, and the contract checked against its type information at creation.

#include "SwitchedDriver.h"

#include "TestRegisterServer.h"

#include "driver/com/ComError.h"

namespace {

// The driver made as the program makes it, with the run-time licence key it was given (or none).
void UseLicenceKey(const std::u16string& key) {
    SetDriverBackendFactory([key] { return CreateComDispatch(kTestProgId, key); });
}

const std::string kNotLicensed =
    "Драйвер ККТ «KktReg.TestRegister» не может работать: на этом компьютере нет его лицензии. Установите "
    "лицензию драйвера или укажите ключ лицензии в переменной среды KKTREG_LICENSE_KEY";

struct HostingCase {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> switches;
    std::string created; // the hosting log once the driver is created
    std::string freed;   // what follows when it is freed
    std::u16string licenceKey = {};
};

TEST_F(SwitchedDriver, EachKindOfControlIsCreatedInitialisedAndReleasedAsAContainerDoes) {
    const HostingCase cases[] = {
        {"OLE object",
         {},
         "CreateInstance\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n",
         "Close 1\nSetClientSite null\nDestroyed\n"},
        {"OLE object that wants its site first",
         {{TestSwitch::SetClientSiteFirst, L"1"}},
         "CreateInstance\nGetMiscStatus\nSetClientSite\nUserMode -1\nInitNew\n",
         "Close 1\nSetClientSite null\nDestroyed\n"},
        {"OLE object initialised from a property bag",
         {{TestSwitch::Object, L"bag"}},
         "CreateInstance\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n",
         "Close 1\nSetClientSite null\nDestroyed\n"},
        {"licensed OLE object on a licensed machine",
         {{TestSwitch::Licence, L"key"}},
         "CreateInstance\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n",
         "Close 1\nSetClientSite null\nDestroyed\n"},
        {"licensed class with only the run-time licence, created with the key we were given",
         {{TestSwitch::Licence, L"runtime"}},
         "CreateInstanceLic\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n",
         "Close 1\nSetClientSite null\nDestroyed\n",
         KKT_TEST_REGISTER_LICENCE_KEY_U16},
        {"licensed class with only the run-time licence, our key refused, created with the class's own",
         {{TestSwitch::Licence, L"request"}},
         "CreateInstanceLic\nRequestLicKey\nCreateInstanceLic\nGetMiscStatus\nInitNew\nSetClientSite\nUserMod"
         "e "
         "-1\n",
         "Close 1\nSetClientSite null\nDestroyed\n",
         u"kktreg-old-licence"},
        {"licensed class with only the run-time licence, no key of ours, created with the class's own",
         {{TestSwitch::Licence, L"request"}},
         "RequestLicKey\nCreateInstanceLic\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n",
         "Close 1\nSetClientSite null\nDestroyed\n"},
        {"misc status from the registry (OLE_S_USEREG), which asks for the site first",
         {{TestSwitch::MiscStatus, L"userreg"}},
         "CreateInstance\nGetMiscStatus\nSetClientSite\nUserMode -1\nInitNew\n",
         "Close 1\nSetClientSite null\nDestroyed\n"},
        {"OLE object persisted only in a storage",
         {{TestSwitch::Object, L"storage"}},
         "CreateInstance\nGetMiscStatus\nInitNew storage\nSetClientSite\nUserMode -1\n",
         "Close 1\nSetClientSite null\nDestroyed\n"},
        {"older build of the driver, lacking members the pages use elsewhere",
         {{TestSwitch::Older, L"1"}},
         "CreateInstance\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n",
         "Close 1\nSetClientSite null\nDestroyed\n"},
        {"plain automation object", {{TestSwitch::Object, L"plain"}}, "CreateInstance\n", "Destroyed\n"},
        {"control without type information",
         {{TestSwitch::NoTypeInfo, L"1"}},
         "CreateInstance\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n",
         "Close 1\nSetClientSite null\nDestroyed\n"},
    };
    for (const HostingCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, value] : c.switches)
            SetServerSwitch(name, value);
        UseLicenceKey(c.licenceKey);
        EXPECT_EQ(MessageOf(CreateDriver), "<no error>");
        if (!Driver) {
            ClearServerSwitches();
            continue;
        }
        EXPECT_EQ(ServerHostLog(), c.created);
        // Factory serial number of the simulated register: table 18 field 1.
        EXPECT_EQ(ReadTableStr(18, 1), u"00107700001234");
        FreeDriver();
        EXPECT_EQ(ServerHostLog(), c.created + c.freed);
        ClearServerSwitches();
    }
}

struct RefusalCase {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> switches;
    std::string message;
    std::string log;
    std::u16string licenceKey = {};
};

TEST_F(SwitchedDriver, AControlThatCannotServeIsACreationErrorNamingItAndNothingIsKept) {
    // The system's own text for E_FAIL: Windows and Wine word it differently.
    const std::string failed = ToUtf8(SystemErrorText(E_FAIL)) + ": KktReg.TestRegister";
    const RefusalCase cases[] = {
        {"licensed class on a machine without a licence",
         {{TestSwitch::Licence, L"none"}},
         kNotLicensed,
         "RequestLicKey\n"},
        {"licensed class with only the run-time licence and no key",
         {{TestSwitch::Licence, L"runtime"}},
         kNotLicensed,
         "RequestLicKey\n"},
        {"licensed class with only the run-time licence and a key it refuses",
         {{TestSwitch::Licence, L"runtime"}},
         kNotLicensed,
         "CreateInstanceLic\nRequestLicKey\n",
         u"kktreg-old-licence"},
        {"SetClientSite failing",
         {{TestSwitch::FailHosting, L"SetClientSite"}},
         failed,
         "CreateInstance\nGetMiscStatus\nInitNew\nSetClientSite\nClose 1\nDestroyed\n"},
        {"InitNew failing",
         {{TestSwitch::FailHosting, L"InitNew"}},
         failed,
         "CreateInstance\nGetMiscStatus\nInitNew\nClose 1\nDestroyed\n"},
        // Writing a different property of a fiscal device by mistake is the worst outcome.
        {"renumbered members",
         {{TestSwitch::Renumbered, L"1"}},
         "Драйвер KktReg.TestRegister не совпадает с ожидаемым: свойство RowNumber (номер 206) в нём "
         "называется TableNumber",
         "CreateInstance\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\nClose 1\nSetClientSite "
         "null\nDestroyed\n"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, value] : c.switches)
            SetServerSwitch(name, value);
        UseLicenceKey(c.licenceKey);
        EXPECT_EQ(MessageOf(CreateDriver), c.message);
        EXPECT_EQ(Driver, nullptr);
        EXPECT_EQ(ServerHostLog(), c.log);
        ClearServerSwitches();
    }
}

// An older build of the driver lacks what the re-registration uses; every other page still works with it.
// Without type information each property's identifier is asked by name at its first use.
TEST_F(SwitchedDriver, AMemberTheControlLacksOrNumbersDifferentlyIsAnErrorWhereItIsUsed) {
    const std::string differs = "Драйвер KktReg.TestRegister не совпадает с ожидаемым: ";
    const struct {
        const char* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> switches;
        std::string readTable;    // reading table 18 field 1
        std::string reasonCode;   // setting RegistrationReasonCode
        std::string reregister;   // calling FNBuildReregistrationReport
        std::string reachedFirst; // what reached the control of the first use of a property
    } cases[] = {
        {"older build with type information",
         {{TestSwitch::Older, L"1"}},
         "<no error>",
         differs + "свойство RegistrationReasonCode (номер 2164) в нём отсутствует",
         differs + "метод FNBuildReregistrationReport в нём отсутствует",
         "put 223\n"},
        {"older build without type information",
         {{TestSwitch::Older, L"1"}, {TestSwitch::NoTypeInfo, L"1"}},
         "<no error>",
         differs + "свойство RegistrationReasonCode (номер 2164) в нём отсутствует",
         differs + "метод FNBuildReregistrationReport в нём отсутствует",
         "names TableNumber\nput 223\n"},
        {"renumbered names without type information",
         {{TestSwitch::Renumbered, L"1"}, {TestSwitch::NoTypeInfo, L"1"}},
         differs + "свойство TableNumber (номер 223) в нём имеет номер 206",
         "<no error>",
         "<no error>",
         "names TableNumber\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, value] : c.switches)
            SetServerSwitch(name, value);
        CreateDriver();
        ASSERT_NE(Driver, nullptr);
        const auto reached = [] {
            return ToUtf8(Driver->Backend().GetProperty(TestMember::CallLog).AsString());
        };
        reached(); // the log starts here
        EXPECT_EQ(MessageOf([] { ReadTableStr(18, 1); }), c.readTable);
        // A renumbered property is never written: the check comes before the call.
        EXPECT_EQ(reached().substr(0, c.reachedFirst.size()), c.reachedFirst);
        EXPECT_EQ(MessageOf([] { Driver->SetRegistrationReasonCode(1); }), c.reasonCode);
        EXPECT_EQ(MessageOf([] { Driver->FNBuildReregistrationReport(); }), c.reregister);
        FreeDriver();
        ClearServerSwitches();
    }
}

TEST_F(SwitchedDriver, AControlThatIsNotInstalledIsACreationErrorNamingItsProgId) {
    SetDriverBackendFactory([] { return CreateComDispatch(u"KktReg.NotInstalled"); });
    const bool k64Bit = sizeof(void*) == 8;
    EXPECT_EQ(
        MessageOf(CreateDriver),
        std::string("Драйвер ККТ «KktReg.NotInstalled» не установлен на этом компьютере. Установите драйвер "
                    "ККТ производителя кассы. Разрядность kktreg должна совпадать с разрядностью драйвера: "
                    "эта сборка kktreg ") +
            (k64Bit ? "64-разрядная (win64), для 32-разрядного драйвера возьмите сборку win32"
                    : "32-разрядная (win32), для 64-разрядного драйвера возьмите сборку win64") +
            ". Если драйвер установлен под другим именем, укажите его ProgID в переменной среды "
            "KKTREG_PROGID (например, командой setx KKTREG_PROGID <ProgID>) и запустите kktreg снова");
    EXPECT_EQ(Driver, nullptr);
}

#if defined(KKT_DRIVER_BACKEND_COM)
// The program's own choice of the control, as kktreg.exe makes it: the ProgID and the licence key from
// KKTREG_PROGID and KKTREG_LICENSE_KEY. The program reads them once, at the first creation; no other test
// of this executable makes the program's own backend, so this one is that first creation. The key is a
// long one, 300 characters, which the program passes whole.
TEST_F(SwitchedDriver, TheProgramPassesTheLicenceKeyOfItsEnvironment) {
    std::wstring key = KKT_TEST_REGISTER_LICENCE_KEY;
    for (int digit = 0; key.size() < 300; ++digit)
        key += static_cast<wchar_t>(L'0' + digit % 10);
    SetEnvironmentVariableW(L"KKTREG_PROGID", KKT_TEST_REGISTER_PROGID);
    SetEnvironmentVariableW(L"KKTREG_LICENSE_KEY", key.c_str());
    SetServerSwitch(TestSwitch::Licence, L"runtime");
    SetServerSwitch(TestSwitch::LicenceKey, key);
    SetDriverBackendFactory(CreateDefaultBackend);
    EXPECT_EQ(MessageOf(CreateDriver), "<no error>");
    EXPECT_EQ(ServerHostLog(), "CreateInstanceLic\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n");
    EXPECT_EQ(DriverLicenceKey().size(), 300u);
    EXPECT_EQ(DriverLicenceKey(), std::u16string(key.begin(), key.end()));
    SetEnvironmentVariableW(L"KKTREG_PROGID", nullptr);
    SetEnvironmentVariableW(L"KKTREG_LICENSE_KEY", nullptr);
}
#endif

} // namespace
