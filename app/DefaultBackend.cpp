#include "app/DefaultBackend.h"

#if defined(KKT_DRIVER_BACKEND_COM)
#include "driver/com/ComDispatch.h"

#include <windows.h>

namespace {

// KKTREG_PROGID, if set, names the installed control instead of the build's ProgID, so that one ready
// program folder serves a control registered under another name.
std::u16string ProgIdFromEnvironment() {
    wchar_t value[256];
    const DWORD length = GetEnvironmentVariableW(L"KKTREG_PROGID", value, 256);
    if (length == 0 || length >= 256)
        return KKT_COM_PROGID;
    return std::u16string(reinterpret_cast<const char16_t*>(value), length);
}

std::function<std::uintptr_t()>& OwnerWindow() {
    static std::function<std::uintptr_t()> ownerWindow;
    return ownerWindow;
}

} // namespace

void SetControlOwnerWindow(std::function<std::uintptr_t()> ownerWindow) {
    OwnerWindow() = std::move(ownerWindow);
}

std::u16string DriverProgId() {
    // Read once, at the first creation of the driver while the main window is made.
    static const std::u16string progId = ProgIdFromEnvironment();
    return progId;
}

std::unique_ptr<IQuorvelDispatch> CreateDefaultBackend() {
    return CreateComDispatch(
        DriverProgId(), [] { return OwnerWindow() ? reinterpret_cast<HWND>(OwnerWindow()()) : nullptr; });
}
#else
#include "emulator/Emulator.h"

std::unique_ptr<IQuorvelDispatch> CreateDefaultBackend() {
    return CreateEmulator();
}
#endif
