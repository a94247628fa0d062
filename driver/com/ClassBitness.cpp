#include "driver/com/ClassBitness.h"

#include "driver/com/ComError.h"
#include "driver/com/CreationMessages.h"
#include "platform/runtime/Exception.h"

#include <windows.h>

#include <cstdio>

namespace {

constexpr bool kProgramIs64Bit = sizeof(void*) == 8;

const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// Whether the code is one a class missing from this program's view of the registry gives. Asked for a
// local server too, the system may find the class's key in the other view without the key of a server
// (REGDB_E_KEYMISSING, as Wine answers a 32-bit program for an in-process class of the 64-bit view).
bool IsClassNotFound(HRESULT code) {
    return code == REGDB_E_CLASSNOTREG || code == CO_E_CLASSSTRING || code == REGDB_E_READREGDB ||
           code == REGDB_E_KEYMISSING;
}

// The server's file as this program's view registers the ProgID's class; empty where there is none.
std::wstring ServerPath(const std::u16string& progId) {
    const std::wstring classId = DefaultValue(std::wstring(Wide(progId)) + L"\\CLSID", RegistryView::Own);
    return classId.empty() ? std::wstring() : ClassServerFile(classId, RegistryView::Own);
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
    throw EOleException(DriverOfOtherBitnessText(progId, other));
}

bool FileMissing(const std::wstring& path) {
    return !path.empty() && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

// Codes of a registration that is there in part: a key or value missing or unreadable, or a server
// that does not serve the class registered for it.
bool IsDamagedRegistration(HRESULT code) {
    return code == REGDB_E_CLASSNOTREG || code == CO_E_CLASSSTRING || code == REGDB_E_READREGDB ||
           code == REGDB_E_KEYMISSING || code == REGDB_E_INVALIDVALUE || code == CLASS_E_CLASSNOTAVAILABLE;
}

// Codes of a server file the system did not find.
bool IsServerFileNotFound(HRESULT code) {
    return code == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) ||
           code == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
           code == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) || code == CO_E_DLLNOTFOUND ||
           code == CO_E_APPNOTFOUND;
}

// Codes of a server that is there and did not load or start.
bool IsServerNotStarting(HRESULT code) {
    return code == CO_E_SERVER_EXEC_FAILURE || code == CO_E_ERRORINDLL || code == CO_E_APPDIDNTREG ||
           code == HRESULT_FROM_WIN32(ERROR_DLL_INIT_FAILED) ||
           code == HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT);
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
    const std::u16string file(path.begin(), path.end());
    // A server of the other bitness registered in this program's own view: the system could not load it.
    if (code == HRESULT_FROM_WIN32(ERROR_BAD_EXE_FORMAT)) {
        const std::u16string image = ImageBitness(path);
        if (!image.empty() && image != OwnBitness())
            RaiseOtherBitness(progId, image);
    }
    const std::wstring progIdKey = Wide(progId);
    if (IsClassNotFound(code) && !KeyExists(progIdKey, RegistryView::Own) &&
        !KeyExists(progIdKey, RegistryView::Other))
        throw EOleException(DriverNotInstalledText(progId));
    // Wine answers E_ACCESSDENIED for a server file it cannot load, a missing one included.
    if ((IsDamagedRegistration(code) || IsServerFileNotFound(code) || code == E_ACCESSDENIED) &&
        FileMissing(path))
        throw EOleException(DriverServerFileMissingText(progId, file));
    if (code == E_ACCESSDENIED)
        throw EOleException(DriverAccessDeniedText(progId));
    if (IsDamagedRegistration(code) || IsServerFileNotFound(code))
        throw EOleException(DriverRegistrationDamagedText(progId, code));
    if (IsServerNotStarting(code))
        throw EOleException(
            DriverDoesNotStartText(progId, code, SystemErrorText(code, file.empty() ? progId : file)));
    RaiseComError(code, progId, file);
}
