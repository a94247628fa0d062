// The test control as a local server (kkt_test_register_local.exe under LocalServer32, in a process of
// its own), of each bitness named in KKT_TEST_LOCAL_SERVERS: "64" or "32" for the server of the stage's
// own bitness, "32 64" where the stage registered the other bitness's server too. Created, hosted, called
// and released as the in-process control is; its error's description crosses the process boundary; its
// process ends once the driver is freed.

#include "SwitchedDriver.h"

#include "TestRegisterServer.h"

#include "driver/com/ComError.h"

#include <windows.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

struct LocalServer {
    std::string bits; // "32" or "64"
    std::u16string progId;
};

std::vector<LocalServer> ServersToTest() {
    std::vector<LocalServer> servers;
    const char* named = std::getenv("KKT_TEST_LOCAL_SERVERS");
    std::istringstream words(named ? named : "");
    for (std::string bits; words >> bits;) {
        const std::wstring progId = KKT_TEST_REGISTER_LOCAL_PROGID + std::wstring(bits.begin(), bits.end());
        servers.push_back({bits, std::u16string(progId.begin(), progId.end())});
    }
    return servers;
}

constexpr const char* kHosted =
    "Server started\nCreateInstance\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n";
constexpr const char* kReleased = "Close 1\nSetClientSite null\nDestroyed\nServer ended\n";

class LocalServerDriver : public testing::Test {
protected:
    void SetUp() override {
        FOwner = TestRegisterSwitchesOwner();
        TestRegisterSwitchesOwner() = kTestRegisterLocalOwner;
        FreeDriver();
        ClearServerSwitches();
        servers = ServersToTest();
        ASSERT_FALSE(servers.empty()) << "KKT_TEST_LOCAL_SERVERS names no local server to test";
    }
    void TearDown() override {
        FreeDriver();
        ClearServerSwitches();
        TestRegisterSwitchesOwner() = FOwner;
        SetDriverBackendFactory(CreateDefaultBackend);
    }

    // The driver made of the server, its dialogs owned by the window given.
    static void Use(const LocalServer& server, HWND owner = nullptr) {
        const std::u16string progId = server.progId;
        SetDriverBackendFactory(
            [progId, owner] { return CreateComDispatch(progId, {}, [owner] { return owner; }); });
    }

    // The process that serves the driver, which must be another one of the server's bitness.
    static DWORD ServerProcess(const LocalServer& server) {
        std::istringstream answer(ToUtf8(Driver->Backend().GetProperty(TestMember::Server).AsString()));
        DWORD process = 0;
        std::string bits;
        answer >> process >> bits;
        EXPECT_NE(process, GetCurrentProcessId());
        EXPECT_EQ(bits, server.bits);
        return process;
    }

    // Frees the driver; whether the server's process then ended.
    static bool FreeAndSeeTheServerEnd(DWORD process) {
        const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
        FreeDriver();
        if (!handle)
            return false;
        // A bound for a server that never ends, not a measure: it ends as soon as its last object goes.
        const bool ended = WaitForSingleObject(handle, 60000) == WAIT_OBJECT_0;
        CloseHandle(handle);
        return ended;
    }

    std::vector<LocalServer> servers;

private:
    std::wstring FOwner;
};

TEST_F(LocalServerDriver, IsCreatedHostedCalledAndReleasedAsInProcessAndItsProcessEnds) {
    const struct {
        const char* name;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> switches;
        std::string created;
        std::string freed;
    } kinds[] = {
        {"OLE object", {}, kHosted, kReleased},
        {"OLE object that wants its site first",
         {{TestSwitch::SetClientSiteFirst, L"1"}},
         "Server started\nCreateInstance\nGetMiscStatus\nSetClientSite\nUserMode -1\nInitNew\n",
         kReleased},
        {"OLE object initialised from a property bag", {{TestSwitch::Object, L"bag"}}, kHosted, kReleased},
        {"OLE object persisted only in a storage",
         {{TestSwitch::Object, L"storage"}},
         "Server started\nCreateInstance\nGetMiscStatus\nInitNew storage\nSetClientSite\nUserMode -1\n",
         kReleased},
        {"plain automation object",
         {{TestSwitch::Object, L"plain"}},
         "Server started\nCreateInstance\n",
         "Destroyed\nServer ended\n"},
    };
    for (const LocalServer& server : servers) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(server.bits + "-bit server, " + kind.name);
            for (const auto& [name, value] : kind.switches)
                SetServerSwitch(name, value);
            Use(server);
            EXPECT_EQ(MessageOf(CreateDriver), "<no error>");
            if (!Driver) {
                ClearServerSwitches();
                continue;
            }
            const DWORD process = ServerProcess(server);
            EXPECT_EQ(ServerHostLog(), kind.created);
            // Factory serial number of the simulated register: table 18 field 1.
            EXPECT_EQ(ReadTableStr(18, 1), u"00107700001234");
            EXPECT_TRUE(FreeAndSeeTheServerEnd(process));
            EXPECT_EQ(ServerHostLog(), kind.created + kind.freed);
            ClearServerSwitches();
        }
    }
}

TEST_F(LocalServerDriver, AControlsErrorCrossesTheProcessBoundaryWithItsDescription) {
    const struct {
        const wchar_t* way;
        std::string message;
        std::vector<std::pair<const wchar_t*, const wchar_t*>> switches = {};
    } cases[] = {
        {L"scode", "Нет связи с ККТ"},
        // Windows's stub fills a deferred description in in the server's process; Wine's hands back the
        // server's fill-in function unfilled instead, which is not called in this one: the failure still
        // names the member and the control, and the program goes on.
        {L"deferred", "Ошибка драйвера без кода и описания: ReadTable (KktReg.TestRegister)"},
        {L"wcode", "Ошибка драйвера 7001: ReadTable (KktReg.TestRegister)"},
        {L"stale", ToUtf8(SystemErrorText(E_FAIL)) + ": ReadTable", {{TestSwitch::ErrorInfoSupport, L"no"}}},
        // Not here: a description only in the error object ("errorinfo"). Windows carries the server's
        // error object back with the call's reply; Wine's remote calls carry none, so under Wine it is
        // shown in process only (ComAnswerTest).
    };
    for (const LocalServer& server : servers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(server.bits + "-bit server, " +
                         ToUtf8(std::u16string(c.way, c.way + wcslen(c.way))));
            for (const auto& [name, value] : c.switches)
                SetServerSwitch(name, value);
            SetServerSwitch(std::wstring(TestSwitch::FailPrefix) + L"ReadTable", c.way);
            Use(server);
            ASSERT_EQ(MessageOf(CreateDriver), "<no error>");
            const DWORD process = ServerProcess(server);
            EXPECT_EQ(MessageOf([] { ReadTableStr(18, 1); }), c.message);
            EXPECT_TRUE(FreeAndSeeTheServerEnd(process));
            ClearServerSwitches();
        }
    }
}

// The site's window crosses to the server's process: the control's dialog belongs to the window the
// program gives, as in process.
TEST_F(LocalServerDriver, TheControlsDialogBelongsToTheWindowTheSiteGives) {
    const HWND owner = CreateWindowExW(0, L"STATIC", L"kktreg", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    const std::string expected = "Dialog owner " + std::to_string(reinterpret_cast<std::uintptr_t>(owner));
    for (const LocalServer& server : servers) {
        SCOPED_TRACE(server.bits + "-bit server");
        SetServerSwitch(TestSwitch::DialogOwner, L"1");
        Use(server, owner);
        ASSERT_EQ(MessageOf(CreateDriver), "<no error>");
        const DWORD process = ServerProcess(server);
        EXPECT_EQ(Driver->ShowProperties(), 0);
        EXPECT_TRUE(FreeAndSeeTheServerEnd(process));
        EXPECT_EQ(ServerHostLog(), kHosted + expected + "\n" + kReleased);
        ClearServerSwitches();
    }
    DestroyWindow(owner);
}

} // namespace
