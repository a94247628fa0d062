// Where the register keeps its state on Windows when nobody says: the user's local application data
// folder. The environment is pointed at a temporary folder for the test.

#include "RegisterFixture.h"

#include "emulator/DataFolder.h"
#include "emulator/Emulator.h"
#include "platform/runtime/Exception.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const std::optional<std::wstring>& value) : FName(name) {
        if (const wchar_t* old = _wgetenv(name))
            FOld = old;
        Set(value);
    }
    ~ScopedEnvironment() { Set(FOld); }

private:
    // An empty value removes the variable, as Windows keeps no empty ones.
    void Set(const std::optional<std::wstring>& value) { _wputenv_s(FName, value ? value->c_str() : L""); }
    const wchar_t* FName;
    std::optional<std::wstring> FOld;
};

TEST(DataFolder, LocalAppDataWhenItIsAnAbsolutePath) {
    TempFolder temp;
    ScopedEnvironment local(L"LOCALAPPDATA", temp.Path().wstring());
    EXPECT_EQ(DefaultDataFolder(), temp.Path() / "kktreg");
}

TEST(DataFolder, NoFolderAtAllIsAnAutomationErrorOfCreation) {
    for (const std::optional<std::wstring>& local :
         {std::optional<std::wstring>(), std::optional<std::wstring>(L"relative\\data")}) {
        ScopedEnvironment localAppData(L"LOCALAPPDATA", local);
        EXPECT_THROW(DefaultDataFolder(), EOleException);
        EXPECT_THROW(CreateEmulator(), EOleException);
    }
}

TEST(DataFolder, TheDefaultRegisterKeepsItsStateThere) {
    TempFolder temp;
    ScopedEnvironment local(L"LOCALAPPDATA", temp.Path().wstring());
    {
        TQuorvel driver(CreateEmulator());
        EXPECT_EQ(driver.GetECRStatus(), 0);
        EXPECT_FALSE(std::filesystem::exists(temp.Path() / "kktreg" / "emulator-state.json"))
            << "a factory-fresh register has nothing to keep yet";
        driver.SetTableNumber(18);
        driver.SetRowNumber(1);
        driver.SetFieldNumber(7);
        driver.SetValueOfFieldString(u"ИП Смирнов");
        EXPECT_EQ(driver.WriteTable(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path() / "kktreg" / "emulator-state.json"));
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "kktreg" / "emulator.lock"));
}

} // namespace
