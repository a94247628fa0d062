// Where the register keeps its state when nobody says: the user's XDG data folder. The environment is
// pointed at a temporary folder for the test, so the real user's files are never touched.

#include "RegisterFixture.h"

#include "emulator/DataFolder.h"
#include "emulator/Emulator.h"
#include "platform/runtime/Exception.h"

#include <cstdlib>
#include <optional>

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedEnvironment {
public:
    // The old value is copied before Set runs, since the pointer from getenv may no longer be
    // valid once the variable changes. The name is kept as a bare pointer and must outlive the
    // object, as a literal does.
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : FName(name) {
        if (const char* old = std::getenv(name))
            FOld = old;
        Set(value);
    }
    ~ScopedEnvironment() { Set(FOld); }

private:
    // No value removes the variable, while an empty string sets it to empty. The two stay
    // distinct, so the destructor can restore either.
    void Set(const std::optional<std::string>& value) {
        if (value)
            setenv(FName, value->c_str(), 1);
        else
            unsetenv(FName);
    }
    const char* FName;
    std::optional<std::string> FOld;
};

TEST(DataFolder, XdgDataHomeWhenItIsAnAbsolutePath) {
    TempFolder temp;
    // The folder is declared before the variables, so they are restored before it is destroyed.
    ScopedEnvironment xdg("XDG_DATA_HOME", temp.Path().string());
    ScopedEnvironment home("HOME", "/nonexistent-home");
    EXPECT_EQ(DefaultDataFolder(), temp.Path() / "kktreg");
}

TEST(DataFolder, TheHomeFoldersLocalShareOtherwise) {
    // An unset, a relative and an empty XDG_DATA_HOME all count as absent, and the path is then
    // built from HOME.
    for (const std::optional<std::string>& xdg :
         {std::optional<std::string>(), std::optional<std::string>("relative/data"),
          std::optional<std::string>("")}) {
        SCOPED_TRACE(xdg.value_or("<unset>"));
        ScopedEnvironment xdgData("XDG_DATA_HOME", xdg);
        ScopedEnvironment home("HOME", "/home/engineer");
        EXPECT_EQ(DefaultDataFolder(), std::filesystem::path("/home/engineer/.local/share/kktreg"));
    }
}

// With both variables removed there is nothing to build a path from, and CreateEmulator lets the
// same kind of error reach its caller.
TEST(DataFolder, NoFolderAtAllIsAnAutomationErrorOfCreation) {
    ScopedEnvironment xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnvironment home("HOME", std::nullopt);
    EXPECT_THROW(DefaultDataFolder(), EOleException);
    EXPECT_THROW(CreateEmulator(), EOleException);
}

TEST(DataFolder, TheDefaultRegisterKeepsItsStateThere) {
    TempFolder temp;
    ScopedEnvironment xdg("XDG_DATA_HOME", temp.Path().string());
    {
        // The driver lives in its own block, so the file checks below run after it has been
        // destroyed.
        TQuorvel driver(CreateEmulator());
        EXPECT_EQ(driver.GetECRStatus(), 0);
        EXPECT_FALSE(std::filesystem::exists(temp.Path() / "kktreg" / "emulator-state.json"))
            << "a factory-fresh register has nothing to keep yet";
        // Table, row and field address the cell; WriteTable then stores the text there, which
        // gives the register its first state worth a file.
        driver.SetTableNumber(18);
        driver.SetRowNumber(1);
        driver.SetFieldNumber(7);
        driver.SetValueOfFieldString(u"ИП Смирнов");
        EXPECT_EQ(driver.WriteTable(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(temp.Path() / "kktreg" / "emulator-state.json"));
    // The lock file is still there after the driver is gone, so its mere presence does not mean
    // that a register is running.
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / "kktreg" / "emulator.lock"));
}

} // namespace
