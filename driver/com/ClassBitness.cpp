#include "driver/com/ClassBitness.h"

#include "driver/com/ComError.h"
#include "platform/runtime/Exception.h"

#include <windows.h>

namespace {

constexpr bool kProgramIs64Bit = sizeof(void*) == 8;

REGSAM ViewFlag(RegistryView view) {
    if (view == RegistryView::Own)
        return 0;
    return kProgramIs64Bit ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The default value of HKEY_CLASSES_ROOT\<key> in the view, or empty.
std::wstring DefaultValue(const std::wstring& key, RegistryView view) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE | ViewFlag(view), &handle) !=
        ERROR_SUCCESS)
        return {};
    wchar_t value[512] = {};
    DWORD size = sizeof value - sizeof(wchar_t); // room for the terminator RegQueryValueEx may leave out
    DWORD type = 0;
    const LONG read =
        RegQueryValueExW(handle, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(handle);
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return {};
    return std::wstring(value, size / sizeof(wchar_t)).c_str();
}

bool KeyExists(const std::wstring& key, RegistryView view) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE | ViewFlag(view), &handle) !=
        ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// Whether the code is one a class missing from this program's view of the registry gives.
bool IsClassNotFound(HRESULT code) {
    return code == REGDB_E_CLASSNOTREG || code == CO_E_CLASSSTRING || code == REGDB_E_READREGDB;
}

} // namespace

std::u16string InProcessClassBitness(const std::u16string& progId, RegistryView view) {
    const std::wstring progIdKey = Wide(progId);
    // Since Windows 7 the ProgID keys are shared by both views while the class keys are not: the class
    // identifier is taken from the view itself, else from the program's own.
    std::wstring classId = DefaultValue(progIdKey + L"\\CLSID", view);
    if (classId.empty())
        classId = DefaultValue(progIdKey + L"\\CLSID", RegistryView::Own);
    if (classId.empty() || !KeyExists(L"CLSID\\" + classId + L"\\InprocServer32", view))
        return {};
    const bool sixtyFour = (view == RegistryView::Own) == kProgramIs64Bit;
    return sixtyFour ? u"64" : u"32";
}

void RaiseCreationError(const std::u16string& progId, HRESULT code) {
    if (IsClassNotFound(code) && InProcessClassBitness(progId, RegistryView::Own).empty()) {
        const std::u16string other = InProcessClassBitness(progId, RegistryView::Other);
        if (!other.empty()) {
            const std::u16string own = kProgramIs64Bit ? u"64" : u"32";
            throw EOleException(u"Драйвер ККТ «" + progId + u"» установлен только для " + other +
                                u"-разрядных программ, а эта программа " + own + u"-разрядная. Запустите " +
                                other + u"-разрядную сборку kktreg (win" + other + u")");
        }
    }
    RaiseComError(code, progId);
}
