/*
 * Finds a class's server file in the registry. ClassServerFile reads the in-process key's default
 * value, falls back to the local server's, and passes the text to ServerFileOf, which reduces it
 * to a bare path. Each lookup opens its key with the flag ViewFlag gives for the view, and closes
 * it before returning. Failures come back as empty text or false, so a caller cannot tell a
 * missing key from an unreadable one.
 */
#include "driver/com/ClassRegistry.h"

#include <cwctype>

namespace {

constexpr bool kProgramIs64Bit = sizeof(void*) == 8;

std::wstring Expanded(const std::wstring& text) {
    wchar_t expanded[MAX_PATH * 2];
    const DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded, MAX_PATH * 2);
    // The length counts the terminator; a result over 520 characters does not fit, so the text
    // stays unexpanded.
    return length > 0 && length <= MAX_PATH * 2 ? std::wstring(expanded) : text;
}

bool EndsWithExe(const std::wstring& text, size_t end) {
    static const wchar_t kExe[] = L".exe";
    // Keeps the unsigned end - 4 from wrapping round.
    if (end < 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::towlower(text[end - 4 + i]) != kExe[i])
            return false;
    return true;
}

} // namespace

REGSAM ViewFlag(RegistryView view) {
    if (view == RegistryView::Own)
        return 0;
    return kProgramIs64Bit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

const wchar_t* ViewBitness(RegistryView view) {
    // In a 32-bit program, Other compares false with false and gives "64".
    return (view == RegistryView::Own) == kProgramIs64Bit ? L"64" : L"32";
}

std::wstring DefaultValue(HKEY parent, const std::wstring& key, REGSAM viewFlag) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(parent, key.c_str(), 0, KEY_QUERY_VALUE | viewFlag, &handle) != ERROR_SUCCESS)
        return {};
    wchar_t value[512] = {};
    DWORD size = sizeof value - sizeof(wchar_t); // room for the terminator RegQueryValueEx may leave out
    DWORD type = 0;
    const LONG read =
        RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    // The size is in bytes and may count the terminator: "abc" stored with it gives 8 bytes, 4
    // characters, and c_str() cuts the result back to 3.
    return std::wstring(value, size / sizeof(wchar_t)).c_str();
}

std::wstring DefaultValue(const std::wstring& key, RegistryView view) {
    return DefaultValue(HKEY_CLASSES_ROOT, key, ViewFlag(view));
}

bool KeyExists(const std::wstring& key, RegistryView view) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE | ViewFlag(view), &handle) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

std::wstring ServerFileOf(const std::wstring& registered) {
    std::wstring path = Expanded(registered);
    const size_t start = path.find_first_not_of(L' ');
    if (start == std::wstring::npos)
        return {};
    path.erase(0, start);
    if (path.front() == L'"') {
        const size_t close = path.find(L'"', 1);
        return path.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    }
    // An unquoted command line: the file ends at its ".exe" (a path may hold blanks), else at the end.
    for (size_t end = 4; end <= path.size(); ++end)
        if (EndsWithExe(path, end) && (end == path.size() || path[end] == L' '))
            return path.substr(0, end);
    while (!path.empty() && path.back() == L' ')
        path.pop_back();
    return path;
}

std::wstring ClassServerFile(const std::wstring& classId, RegistryView view) {
    const std::wstring key = L"CLSID\\" + classId;
    std::wstring registered = DefaultValue(key + L"\\InprocServer32", view);
    if (registered.empty())
        registered = DefaultValue(key + L"\\LocalServer32", view);
    return registered.empty() ? std::wstring() : ServerFileOf(registered);
}
