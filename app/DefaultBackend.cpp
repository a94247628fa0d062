#include "app/DefaultBackend.h"

#if defined(KKT_DRIVER_BACKEND_COM)
#include "app/BuiltLicenceKey.h"
#include "driver/com/ComDispatch.h"
#include "driver/com/DriverSearch.h"

#include <windows.h>

#include <vector>

namespace {

// The environment variable's whole value if it is set and not empty, whatever its length, else the
// build's.
std::u16string FromEnvironment(const wchar_t* name, const std::u16string& built) {
    std::vector<wchar_t> value(256);
    for (;;) {
        const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return built;
        if (length < value.size())
            return std::u16string(reinterpret_cast<const char16_t*>(value.data()), length);
        // Too long for the buffer: the length asked for counts the terminator too.
        value.resize(length);
    }
}

std::function<std::uintptr_t()>& OwnerWindow() {
    static std::function<std::uintptr_t()> ownerWindow;
    return ownerWindow;
}

} // namespace

void SetControlOwnerWindow(std::function<std::uintptr_t()> ownerWindow) {
    OwnerWindow() = std::move(ownerWindow);
}

// KKTREG_PROGID, if set, names the installed control instead of the build's ProgID, so that one ready
// program folder serves a control registered under another name. Without it a control registered under
// a name of its maker's is found by the contract.
std::u16string DriverProgId() {
    // Read once, at the first creation of the driver while the main window is made.
    static const std::u16string setting = FromEnvironment(L"KKTREG_PROGID", u"");
    return ChooseDriverProgId(setting, KKT_COM_PROGID);
}

// KKTREG_LICENSE_KEY, if set, is the run-time licence key for a licensed driver instead of the build's,
// for a user whose driver needs another one. The key is handed to the driver only, never shown.
std::u16string DriverLicenceKey() {
    static const std::u16string key = FromEnvironment(L"KKTREG_LICENSE_KEY", BuiltLicenceKey());
    return key;
}

std::unique_ptr<IQuorvelDispatch> CreateDefaultBackend() {
    return CreateComDispatch(DriverProgId(), DriverLicenceKey(), [] {
        return OwnerWindow() ? reinterpret_cast<HWND>(OwnerWindow()()) : nullptr;
    });
}
#else
#include "emulator/Emulator.h"

std::unique_ptr<IQuorvelDispatch> CreateDefaultBackend() {
    return CreateEmulator();
}
#endif
