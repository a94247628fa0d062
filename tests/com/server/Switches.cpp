#include "Switches.h"

#include "TestRegisterServer.h"

#include <windows.h>

#include <vector>

Switches Switches::Read() {
    Switches read;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TestRegisterSwitchesKey().c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return read;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        if (type != REG_SZ)
            continue;
        std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
        nameLength = 256;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                          &size) == ERROR_SUCCESS)
            read.FValues[std::wstring(name, nameLength)] = data.data();
    }
    RegCloseKey(key);
    return read;
}

std::wstring Switches::Value(const std::wstring& name) const {
    const auto found = FValues.find(name);
    return found == FValues.end() ? std::wstring() : found->second;
}

void LogHosting(const std::wstring& entry) {
    const std::wstring log = Switches::Read().Value(TestSwitch::HostLog) + entry + L"\n";
    RegSetKeyValueW(HKEY_CURRENT_USER, TestRegisterSwitchesKey().c_str(), TestSwitch::HostLog, REG_SZ,
                    log.c_str(), static_cast<DWORD>((log.size() + 1) * sizeof(wchar_t)));
}
