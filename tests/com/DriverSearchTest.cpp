// The driver found by its contract among the registered classes with a type library, in the tests'
// prefix where the test server KktReg.TestRegister ({6B8E0C41-...-D7A5}, its type library embedded in
// kkt_test_register.dll) is registered as a driver's installer registers it, and Wine's own classes with
// their type libraries are there too. The rows register more classes of the same library under ProgIDs
// of their own: KktReg.Twin (a second driver, ...D7A6), KktReg.Renumbered (RowNumber and TableNumber
// swapped, ...D7A7), KktReg.Older (an older build without the re-registration, ...D7A8), KktReg.Mistyped
// (Time a text, ...D7AA), KktReg.WithoutClosing (no FNCloseFiscalMode, ...D7AB), and a class of Wine's own
// stdole library, KktReg.Foreign.

#include "driver/com/DriverSearch.h"
#include "driver/com/ClassBitness.h"
#include "driver/com/ComDispatch.h"

#include "app/DefaultBackend.h"
#include "driver/untDriver.h"
#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#include "TestRegisterServer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr bool k64Bit = sizeof(void*) == 8;
const std::wstring kOurClass = KKT_TEST_REGISTER_CLSID_TEXT;
const std::wstring kLibrary = KKT_TEST_REGISTER_LIBRARY_TEXT;
const std::wstring kTwin = L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A6}";
const std::wstring kRenumbered = L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A7}";
const std::wstring kOlder = L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A8}";
const std::wstring kMistyped = L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7AA}";
const std::wstring kWithoutClosing = L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7AB}";
// A class of our own numbering whose type library is Wine's stdole (OLE's own types, no driver).
const std::wstring kForeign = L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A9}";
const std::wstring kStdole = L"{00020430-0000-0000-C000-000000000046}";

REGSAM Flag(RegistryView view) {
    return ViewFlag(view);
}

void SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value,
              RegistryView view = RegistryView::Own) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE | Flag(view), nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

// Deletes <parent>\<name> of the view; the parent is opened in the view, since a key opened once and
// deleted below by a relative name is not redirected.
void DeleteTree(const std::wstring& key, RegistryView view = RegistryView::Own) {
    const size_t slash = key.rfind(L'\\');
    const std::wstring parent = slash == std::wstring::npos ? std::wstring() : key.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? key : key.substr(slash + 1);
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, parent.empty() ? nullptr : parent.c_str(), 0,
                      KEY_ALL_ACCESS | Flag(view), &handle) != ERROR_SUCCESS)
        return;
    RegDeleteTreeW(handle, name.c_str());
    RegCloseKey(handle);
}

std::wstring ReadDefault(const std::wstring& key) {
    return DefaultValue(key, RegistryView::Own);
}

std::u16string Text(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

std::string Utf8(const std::wstring& text) {
    return ToUtf8(Text(text));
}

// The server file of the test server, as its registration gives it.
std::wstring OurServer() {
    return ReadDefault(L"CLSID\\" + kOurClass + L"\\InprocServer32");
}

// What the search found, one line each: "<ProgID> <file> <own|other>".
std::vector<std::string> Found(DriverSearchCounts* counts = nullptr) {
    std::vector<std::string> lines;
    for (const FoundDriver& driver : FindDriversByContract(counts))
        lines.push_back(ToUtf8(driver.progId) + " " + ToUtf8(driver.serverFile) +
                        (driver.view == RegistryView::Own ? " own" : " other"));
    return lines;
}

std::string Chosen(const std::u16string& setting, const std::u16string& built) {
    try {
        return ToUtf8(ChooseDriverProgId(setting, built));
    } catch (const EOleException& error) {
        return "<error> " + ToUtf8(error.Message());
    }
}

class DriverSearch : public testing::Test {
protected:
    void SetUp() override {
        FServer = OurServer();
        ASSERT_FALSE(FServer.empty()) << "the test server is not registered";
    }
    void TearDown() override {
        for (const std::wstring& progId : FProgIds) {
            DeleteTree(progId, RegistryView::Own);
            DeleteTree(progId, RegistryView::Other);
        }
        for (const std::wstring& classId : FClasses) {
            DeleteTree(L"CLSID\\" + classId, RegistryView::Own);
            DeleteTree(L"CLSID\\" + classId, RegistryView::Other);
        }
        for (const std::wstring& library : FLibraries)
            DeleteTree(L"TypeLib\\" + library);
        // What a row changed of the test server's own registration is put back.
        SetValue(L"CLSID\\" + kOurClass + L"\\TypeLib", nullptr, kLibrary);
        SetValue(L"CLSID\\" + kOurClass + L"\\ProgID", nullptr, KKT_TEST_REGISTER_PROGID);
        DeleteTree(L"CLSID\\" + kOurClass + L"\\VersionIndependentProgID");
        DeleteTree(L"CLSID\\" + kOurClass, RegistryView::Other);
        DeleteTree(L"KktReg.TestRegister.1");
    }

    // A class registered as an installer registers it: the ProgID, the class with its server, and the
    // class's type library with its version.
    void Register(const std::wstring& progId, const std::wstring& classId, const std::wstring& library,
                  const std::wstring& server, RegistryView view = RegistryView::Own) {
        FProgIds.push_back(progId);
        FClasses.push_back(classId);
        ASSERT_NO_FATAL_FAILURE(SetValue(progId + L"\\CLSID", nullptr, classId, view));
        const std::wstring key = L"CLSID\\" + classId;
        ASSERT_NO_FATAL_FAILURE(SetValue(key + L"\\InprocServer32", nullptr, server, view));
        ASSERT_NO_FATAL_FAILURE(SetValue(key + L"\\ProgID", nullptr, progId, view));
        ASSERT_NO_FATAL_FAILURE(SetValue(key + L"\\TypeLib", nullptr, library, view));
    }

    std::string Line(const std::wstring& progId, const std::wstring& server, const char* view) const {
        return Utf8(progId) + " " + Utf8(server) + " " + view;
    }

    std::wstring FServer;
    std::vector<std::wstring> FProgIds;
    std::vector<std::wstring> FClasses;
    std::vector<std::wstring> FLibraries;
};

TEST_F(DriverSearch, TheTestServerIsTheOneDriverAmongWinesClassesWithTypeLibraries) {
    DriverSearchCounts counts;
    EXPECT_EQ(Found(&counts), std::vector<std::string>{Line(L"KktReg.TestRegister", FServer, "own")});
    // Wine's own classes with type libraries were read, and none of them taken.
    EXPECT_GT(counts.classesWithLibrary, 1u);
    EXPECT_GT(counts.librariesLoaded, 1u);
    EXPECT_GE(counts.classes, counts.classesWithLibrary);
    // Read as data: the server that holds the library was not loaded to run (this is the first test, and
    // nothing created the driver before it).
    EXPECT_EQ(GetModuleHandleW(L"kkt_test_register.dll"), nullptr);
}

TEST_F(DriverSearch, OnlyAClassWhoseDefaultInterfaceAnswersTheContractIsTaken) {
    const struct {
        const wchar_t* progId;
        const std::wstring& classId;
        const std::wstring& library;
        bool taken;
    } cases[] = {
        {L"KktReg.Twin", kTwin, kLibrary, true},
        {L"KktReg.Renumbered", kRenumbered, kLibrary, false}, // RowNumber 223, TableNumber 206
        {L"KktReg.Older", kOlder, kLibrary, false},           // no RegistrationReasonCode, no re-registration
        {L"KktReg.Mistyped", kMistyped, kLibrary, false},     // Time 228 a text, not a date
        {L"KktReg.WithoutClosing", kWithoutClosing, kLibrary, false}, // no FNCloseFiscalMode
        {L"KktReg.Foreign", kForeign, kStdole, false},                // Wine's stdole: no such class in it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.progId));
        ASSERT_NO_FATAL_FAILURE(Register(c.progId, c.classId, c.library, FServer));
        std::vector<std::string> expected{Line(L"KktReg.TestRegister", FServer, "own")};
        if (c.taken)
            expected.push_back(Line(c.progId, FServer, "own"));
        EXPECT_EQ(Found(), expected);
        TearDown();
        FProgIds.clear();
        FClasses.clear();
    }
}

TEST_F(DriverSearch, EachTypeLibraryIsReadOnce) {
    DriverSearchCounts before;
    Found(&before);
    // Three more classes of the test server's library: the library is read no more often than before.
    ASSERT_NO_FATAL_FAILURE(Register(L"KktReg.Twin", kTwin, kLibrary, FServer));
    ASSERT_NO_FATAL_FAILURE(Register(L"KktReg.Renumbered", kRenumbered, kLibrary, FServer));
    ASSERT_NO_FATAL_FAILURE(Register(L"KktReg.Older", kOlder, kLibrary, FServer));
    DriverSearchCounts after;
    Found(&after);
    EXPECT_EQ(after.classesWithLibrary, before.classesWithLibrary + 3);
    EXPECT_EQ(after.librariesLoaded, before.librariesLoaded);
}

TEST_F(DriverSearch, OneClassSeenTwiceIsOneCandidateUnderItsVersionIndependentProgId) {
    // Under a versioned ProgID and a version-independent one, and in the other bitness's view as well.
    ASSERT_NO_FATAL_FAILURE(SetValue(L"KktReg.TestRegister.1\\CLSID", nullptr, kOurClass));
    ASSERT_NO_FATAL_FAILURE(
        SetValue(L"CLSID\\" + kOurClass + L"\\ProgID", nullptr, L"KktReg.TestRegister.1"));
    ASSERT_NO_FATAL_FAILURE(
        SetValue(L"CLSID\\" + kOurClass + L"\\VersionIndependentProgID", nullptr, KKT_TEST_REGISTER_PROGID));
    const std::wstring elsewhere = L"C:\\other\\kkt_test_register.dll";
    ASSERT_NO_FATAL_FAILURE(
        SetValue(L"CLSID\\" + kOurClass + L"\\InprocServer32", nullptr, elsewhere, RegistryView::Other));
    ASSERT_NO_FATAL_FAILURE(
        SetValue(L"CLSID\\" + kOurClass + L"\\TypeLib", nullptr, kLibrary, RegistryView::Other));
    ASSERT_NO_FATAL_FAILURE(SetValue(L"CLSID\\" + kOurClass + L"\\ProgID", nullptr, L"KktReg.TestRegister.1",
                                     RegistryView::Other));
    ASSERT_NO_FATAL_FAILURE(SetValue(L"CLSID\\" + kOurClass + L"\\VersionIndependentProgID", nullptr,
                                     KKT_TEST_REGISTER_PROGID, RegistryView::Other));
    EXPECT_EQ(Found(), std::vector<std::string>{Line(L"KktReg.TestRegister", FServer, "own")});
    EXPECT_EQ(Chosen(u"", u"Quorvel.Driver"), "KktReg.TestRegister");
}

TEST_F(DriverSearch, TwoDriversAreNamedWithTheirFilesAndHowToChooseOne) {
    ASSERT_NO_FATAL_FAILURE(Register(L"KktReg.Twin", kTwin, kLibrary, FServer));
    const std::string expected = "<error> На этом компьютере установлено несколько драйверов ККТ: "
                                 "«KktReg.TestRegister» (" +
                                 Utf8(FServer) + "), «KktReg.Twin» (" + Utf8(FServer) +
                                 "). Выберите нужный: укажите его ProgID в переменной среды KKTREG_PROGID "
                                 "(например, командой setx KKTREG_PROGID <ProgID>) и запустите kktreg снова";
    EXPECT_EQ(Chosen(u"", u"Quorvel.Driver"), expected);
    // The setting, and a built ProgID that is registered, are used as they are: nothing is searched.
    EXPECT_EQ(Chosen(u"KktReg.Twin", u"Quorvel.Driver"), "KktReg.Twin");
    EXPECT_EQ(Chosen(u"KktReg.Anything", u"Quorvel.Driver"), "KktReg.Anything");
    EXPECT_EQ(Chosen(u"", u"KktReg.TestRegister"), "KktReg.TestRegister");
}

TEST_F(DriverSearch, NoDriverFoundLeavesTheBuiltProgIdWhoseCreationSaysItIsNotInstalled) {
    DeleteTree(L"CLSID\\" + kOurClass + L"\\TypeLib");
    EXPECT_EQ(Found(), std::vector<std::string>{});
    EXPECT_EQ(Chosen(u"", u"Quorvel.Driver"), "Quorvel.Driver");
}

// The library's file where only programs of the other bitness see it: a 32-bit class's library in the
// 32-bit System32 (SysWOW64) for a 64-bit program, a 64-bit class's in the 64-bit System32 for a 32-bit
// program, which Windows redirects to SysWOW64. The class is the twin, in the other view only, and the
// test server's own class is left without its library, so the twin is the one driver: creating it says
// which build to take.
class OtherBitnessDriver : public DriverSearch {
protected:
    void TearDown() override {
        if (!FCopy.empty()) {
            PVOID redirection = nullptr;
            const bool off = !k64Bit && Wow64DisableWow64FsRedirection(&redirection);
            DeleteFileW(FCopy.c_str());
            if (off)
                Wow64RevertWow64FsRedirection(redirection);
        }
        DriverSearch::TearDown();
    }

    // Copies the test server into the other bitness's system folder; returns the path as the other
    // bitness's registration writes it.
    std::wstring CopyForOtherBitness() {
        wchar_t folder[MAX_PATH];
        const std::wstring name = L"\\kktreg-search-twin.dll";
        if (k64Bit) {
            const UINT length = GetSystemWow64DirectoryW(folder, MAX_PATH);
            EXPECT_GT(length, 0u);
            FCopy = std::wstring(folder, length) + name;
            EXPECT_TRUE(CopyFileW(FServer.c_str(), FCopy.c_str(), FALSE));
        } else {
            const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
            PVOID redirection = nullptr;
            EXPECT_TRUE(Wow64DisableWow64FsRedirection(&redirection));
            FCopy = std::wstring(folder, length) + name;
            EXPECT_TRUE(CopyFileW(FServer.c_str(), FCopy.c_str(), FALSE));
            Wow64RevertWow64FsRedirection(redirection);
        }
        return L"%SystemRoot%\\System32" + name;
    }

    std::wstring FCopy;
};

TEST_F(OtherBitnessDriver, IsFoundInTheOtherViewWithItsLibraryInTheOtherSystemFolder) {
    const std::wstring registered = CopyForOtherBitness();
    DeleteTree(L"CLSID\\" + kOurClass + L"\\TypeLib");
    const std::wstring library = L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7C0}";
    FLibraries.push_back(library);
    ASSERT_NO_FATAL_FAILURE(SetValue(L"TypeLib\\" + library + L"\\1.0\\0\\" + (k64Bit ? L"win32" : L"win64"),
                                     nullptr, registered));
    ASSERT_NO_FATAL_FAILURE(Register(L"KktReg.Twin", kTwin, library, registered, RegistryView::Other));
    wchar_t expanded[MAX_PATH];
    ExpandEnvironmentStringsW(registered.c_str(), expanded, MAX_PATH);
    EXPECT_EQ(Found(), std::vector<std::string>{Line(L"KktReg.Twin", expanded, "other")});
    ASSERT_EQ(Chosen(u"", u"Quorvel.Driver"), "KktReg.Twin");
    std::string error = "<no error>";
    try {
        CreateComDispatch(u"KktReg.Twin");
    } catch (const EOleException& raised) {
        error = ToUtf8(raised.Message());
    }
    EXPECT_EQ(error, k64Bit ? "Драйвер ККТ «KktReg.Twin» установлен только для 32-разрядных программ, а эта "
                              "программа 64-разрядная. Запустите 32-разрядную сборку kktreg (win32)"
                            : "Драйвер ККТ «KktReg.Twin» установлен только для 64-разрядных программ, а эта "
                              "программа 32-разрядная. Запустите 64-разрядную сборку kktreg (win64)");
}

#if defined(KKT_DRIVER_BACKEND_COM)
// kktreg.exe's own choice, with KKTREG_PROGID unset and the built Quorvel.Driver not registered: the test
// server is found and created, and it answers as the simulated register behind it does.
TEST_F(DriverSearch, TheProgramCreatesTheDriverItFoundWithNoSetting) {
    SetEnvironmentVariableW(L"KKTREG_PROGID", nullptr);
    SetDriverBackendFactory(CreateDefaultBackend);
    CreateDriver();
    ASSERT_NE(Driver, nullptr);
    EXPECT_EQ(Driver->GetDeviceMetrics(), 0);
    EXPECT_EQ(ToUtf8(Driver->UDescription()), "Кедр-Ф 02 (симулятор ККТ)");
    FreeDriver();
}
#endif

} // namespace
