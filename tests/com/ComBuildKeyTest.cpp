// The build's own run-time licence key, from a key file (licence-key-fixture.txt) holding the characters
// that a compiler flag or a configured text would change: `"`, `\` and `\\`, `;`, "@...@" and "${...}",
// Cyrillic, and a character outside the Basic Multilingual Plane. This program's backend is built with
// that file as its KKT_COM_LICENSE_KEY_FILE: it holds the key exactly, and creates the licensed class on a
// machine with only its run-time licence with it. That the key is in no build file is checked from
// outside (licence-key-not-in-build.sh).

#include "SwitchedDriver.h"

#include "TestRegisterServer.h"

#include "app/BuiltLicenceKey.h"

#include <windows.h>

namespace {

// The key file's contents, less its final line break.
const std::u16string kFileKey = uR"(Qz7rWk9XbT"kkt\licence\"key\\ ключ;№ @KKT_KEY_UNITS@ ${PATH} €😀 end)";

TEST(BuildLicenceKey, TheKeyOfTheFileIsHeldExactly) {
    EXPECT_EQ(ToUtf8(BuiltLicenceKey()), ToUtf8(kFileKey));
    // "😀" is two code units.
    EXPECT_EQ(BuiltLicenceKey().size(), kFileKey.size());
}

// The program's backend, as kktreg.exe makes it, with no KKTREG_LICENSE_KEY: the build's key is passed.
TEST_F(SwitchedDriver, TheLicensedClassIsCreatedWithTheBuildsKey) {
    SetEnvironmentVariableW(L"KKTREG_PROGID", KKT_TEST_REGISTER_PROGID);
    SetEnvironmentVariableW(L"KKTREG_LICENSE_KEY", nullptr);
    SetServerSwitch(TestSwitch::Licence, L"runtime");
    SetServerSwitch(TestSwitch::LicenceKey, std::wstring(kFileKey.begin(), kFileKey.end()));
    SetDriverBackendFactory(CreateDefaultBackend);
    EXPECT_EQ(MessageOf(CreateDriver), "<no error>");
    EXPECT_EQ(ServerHostLog(), "CreateInstanceLic\nGetMiscStatus\nInitNew\nSetClientSite\nUserMode -1\n");
    EXPECT_EQ(ToUtf8(DriverLicenceKey()), ToUtf8(kFileKey));
    SetEnvironmentVariableW(L"KKTREG_PROGID", nullptr);
}

} // namespace
