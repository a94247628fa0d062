#include "driver/com/ClassBitness.h"

#include "driver/com/ComError.h"
#include "platform/runtime/Exception.h"

#include <windows.h>

#include <cstdio>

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

// Whether the code is one a class missing from this program's view of the registry gives. Asked for a
// local server too, the system may find the class's key in the other view without the key of a server
// (REGDB_E_KEYMISSING, as Wine answers a 32-bit program for an in-process class of the 64-bit view).
bool IsClassNotFound(HRESULT code) {
    return code == REGDB_E_CLASSNOTREG || code == CO_E_CLASSSTRING || code == REGDB_E_READREGDB ||
           code == REGDB_E_KEYMISSING;
}

// The in-process server's file as this program's view registers the ProgID's class, with its environment
// strings expanded and its quotes taken off; empty where there is none.
std::wstring ServerPath(const std::u16string& progId) {
    const std::wstring classId = DefaultValue(std::wstring(Wide(progId)) + L"\\CLSID", RegistryView::Own);
    if (classId.empty())
        return {};
    std::wstring path = DefaultValue(L"CLSID\\" + classId + L"\\InprocServer32", RegistryView::Own);
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        path = path.substr(1, path.size() - 2);
    wchar_t expanded[MAX_PATH * 2];
    const DWORD length = ExpandEnvironmentStringsW(path.c_str(), expanded, MAX_PATH * 2);
    if (length > 0 && length <= MAX_PATH * 2)
        path = expanded;
    return path;
}

// "32" or "64": the bitness of the programs that can load the file, by its executable image header;
// empty for a file that is no image of either (missing, damaged, another kind).
std::u16string ImageBitness(const std::wstring& path) {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return {};
    unsigned char dos[64] = {};
    unsigned char header[6] = {};
    bool read = std::fread(dos, 1, sizeof dos, file) == sizeof dos && dos[0] == 'M' && dos[1] == 'Z';
    if (read) {
        const long offset = dos[60] | dos[61] << 8 | dos[62] << 16 | static_cast<long>(dos[63]) << 24;
        read = offset > 0 && std::fseek(file, offset, SEEK_SET) == 0 &&
               std::fread(header, 1, sizeof header, file) == sizeof header && header[0] == 'P' &&
               header[1] == 'E' && header[2] == 0 && header[3] == 0;
    }
    std::fclose(file);
    if (!read)
        return {};
    const unsigned machine = header[4] | header[5] << 8;
    if (machine == IMAGE_FILE_MACHINE_I386)
        return u"32";
    if (machine == IMAGE_FILE_MACHINE_AMD64 || machine == 0xAA64 /* ARM64 */)
        return u"64";
    return {};
}

[[noreturn]] void RaiseOtherBitness(const std::u16string& progId, const std::u16string& other) {
    const std::u16string own = kProgramIs64Bit ? u"64" : u"32";
    throw EOleException(u"Драйвер ККТ «" + progId + u"» установлен только для " + other +
                        u"-разрядных программ, а эта программа " + own + u"-разрядная. Запустите " + other +
                        u"-разрядную сборку kktreg (win" + other + u")");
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
        if (!other.empty())
            RaiseOtherBitness(progId, other);
    }
    const std::wstring path = ServerPath(progId);
    // A server of the other bitness registered in this program's own view: the system could not load it.
    if (code == HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)) {
        const std::u16string image = ImageBitness(path);
        if (!image.empty() && image != (kProgramIs64Bit ? u"64" : u"32"))
            RaiseOtherBitness(progId, image);
    }
    RaiseComError(code, progId, std::u16string(path.begin(), path.end()));
}
