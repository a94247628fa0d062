// The control hosted as an OLE control container hosts it: the sequence the test control sees for each
// kind of control, and the contract checked against its type information at creation.

#include "SwitchedDriver.h"

#include "TestRegisterServer.h"

namespace {

struct HostingCase {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> switches;
    std::string created; // the hosting log once the driver is created
    std::string freed;   // what follows when it is freed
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
        {"licensed OLE object",
         {{TestSwitch::Licence, L"key"}},
         "CreateInstanceLic\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n",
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
        CreateDriver();
        ASSERT_NE(Driver, nullptr);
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
};

TEST_F(SwitchedDriver, AControlThatCannotServeIsACreationErrorNamingItAndNothingIsKept) {
    const RefusalCase cases[] = {
        {"licensed class on a machine without a licence",
         {{TestSwitch::Licence, L"none"}},
         "OLE error 80040112: KktReg.TestRegister",
         "CreateInstance\n"},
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
        EXPECT_EQ(MessageOf(CreateDriver), c.message);
        EXPECT_EQ(Driver, nullptr);
        EXPECT_EQ(ServerHostLog(), c.log);
        ClearServerSwitches();
    }
}

TEST_F(SwitchedDriver, AControlThatIsNotInstalledIsACreationErrorNamingItsProgId) {
    SetDriverBackendFactory([] { return CreateComDispatch(u"KktReg.NotInstalled"); });
    EXPECT_EQ(MessageOf(CreateDriver), "OLE error 800401F3: KktReg.NotInstalled");
    EXPECT_EQ(Driver, nullptr);
}

} // namespace
