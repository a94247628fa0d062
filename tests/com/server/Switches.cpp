/*
 * Gathers named string values from an environment variable and then from the registry key, so a
 * registry value replaces an environment one of the same name. Each Read takes a new snapshot,
 * which later registry changes do not reach. Logging relies on that: it reads the log afresh,
 * appends a line and writes the whole text back.
 */
#include "Switches.h"

#include "TestRegisterServer.h"

#include <windows.h>

#include <vector>

namespace {

// A program started from outside (kktreg.exe from its zip) gets its switches from its environment, as
// "<name>=<value>;<name>=<value>": its process, and so the registry key, is not known before it starts.
void ReadFromEnvironment(std::map<std::wstring, std::wstring>& values) {
    // Without a buffer the call returns the length with its closing null; 0 means there is nothing
    // to read.
    const DWORD size = GetEnvironmentVariableW(TestRegisterSwitchesVariable, nullptr, 0);
    if (size == 0)
        return;
    std::vector<wchar_t> text(size, L'\0');
    GetEnvironmentVariableW(TestRegisterSwitchesVariable, text.data(), size);
    const std::wstring all(text.data());
    // "A=1;B=2" is cut at 0 to 3 and 4 to 7; from then becomes 8 and the loop ends. A piece
    // without "=" is skipped, and only the first "=" splits, so a value may contain more.
    for (size_t from = 0; from < all.size();) {
        size_t to = all.find(L';', from);
        if (to == std::wstring::npos)
            to = all.size();
        const std::wstring pair = all.substr(from, to - from);
        const size_t equals = pair.find(L'=');
        if (equals != std::wstring::npos)
            values[pair.substr(0, equals)] = pair.substr(equals + 1);
        from = to + 1;
    }
}

} // namespace

Switches Switches::Read() {
    Switches read;
    ReadFromEnvironment(read.FValues);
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
        // The first call overwrote nameLength with the name's own length, so it must be the
        // buffer's size again.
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
