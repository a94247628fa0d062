/*
 * Keeps the test server's switches and hosting log as string values under one registry key of the
 * current user, so a test and a server process can share them.
 */
#include "TestSwitches.h"

#include "TestRegisterServer.h"

#include "platform/runtime/TextCodec.h"

#include <windows.h>

#include <vector>

void SetServerSwitch(const std::wstring& name, const std::wstring& value) {
    // The byte count takes in the closing null: a value of "1" is written as 4 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, TestRegisterSwitchesKey().c_str(), name.c_str(), REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

void ClearServerSwitches() {
    RegDeleteTreeW(HKEY_CURRENT_USER, TestRegisterSwitchesKey().c_str());
}

std::string ServerHostLog() {
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, TestRegisterSwitchesKey().c_str(), TestSwitch::HostLog, RRF_RT_REG_SZ,
                     nullptr, nullptr, &size) != ERROR_SUCCESS)
        return {};
    // size is in bytes; the spare zeroed element keeps the text terminated.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    RegGetValueW(HKEY_CURRENT_USER, TestRegisterSwitchesKey().c_str(), TestSwitch::HostLog, RRF_RT_REG_SZ,
                 nullptr, text.data(), &size);
    const std::wstring wide(text.data());
    return ToUtf8(std::u16string(wide.begin(), wide.end()));
}
