#include "driver/com/DriverSearch.h"

#include "driver/com/ComPtr.h"
#include "driver/com/ContractMatch.h"
#include "driver/com/CreationMessages.h"

#include "platform/runtime/Exception.h"

#include <oleauto.h>

#include <cwctype>
#include <map>
#include <set>

namespace {

constexpr bool kProgramIs64Bit = sizeof(void*) == 8;

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

std::u16string Text(const std::wstring& text) {
    return std::u16string(text.begin(), text.end());
}

// The default string value of <handle>\<subkey> as it is written; empty where there is none. One call
// for the key and its value: most classes have no type library, and a registry of thousands of them is
// gone through key by key.
std::wstring ValueUnder(HKEY handle, const std::wstring& subkey) {
    wchar_t value[512];
    DWORD size = sizeof value;
    if (RegGetValueW(handle, subkey.c_str(), nullptr, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return value;
}

std::vector<std::wstring> Subkeys(HKEY handle) {
    std::vector<std::wstring> names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = static_cast<DWORD>(std::size(name));
        const LONG result = RegEnumKeyExW(handle, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result == ERROR_SUCCESS)
            names.emplace_back(name, length);
    }
    return names;
}

// "1.0" or "a.3" as a number that orders versions: the major and minor parts are hexadecimal.
unsigned long VersionOrder(const std::wstring& version) {
    wchar_t* end = nullptr;
    const unsigned long major = std::wcstoul(version.c_str(), &end, 16);
    const unsigned long minor = end && *end == L'.' ? std::wcstoul(end + 1, nullptr, 16) : 0;
    return major << 16 | (minor & 0xFFFF);
}

// A type library's file as the registry gives it for programs of one bitness.
struct LibraryFile {
    std::wstring path;
    bool forSixtyFour = false;
};

// Where TypeLib\<library>\<version>\<locale>\win32|win64 puts the library: the version the class names,
// else the highest registered; the neutral locale, else the first; the platform of the class's view
// first. The TypeLib keys are one for both views.
LibraryFile LocateLibrary(const std::wstring& libraryId, std::wstring version, bool viewIsSixtyFour) {
    HKEY library = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, (L"TypeLib\\" + libraryId).c_str(), 0,
                      KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &library) != ERROR_SUCCESS)
        return {};
    if (version.empty()) {
        for (const std::wstring& registered : Subkeys(library))
            if (version.empty() || VersionOrder(registered) > VersionOrder(version))
                version = registered;
    }
    LibraryFile file;
    HKEY versionKey = nullptr;
    if (!version.empty() &&
        RegOpenKeyExW(library, version.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &versionKey) ==
            ERROR_SUCCESS) {
        std::vector<std::wstring> locales{L"0"};
        for (const std::wstring& locale : Subkeys(versionKey))
            if (locale != L"0" && std::iswxdigit(locale.front()))
                locales.push_back(locale);
        const bool platforms[] = {viewIsSixtyFour, !viewIsSixtyFour};
        for (const std::wstring& locale : locales) {
            for (const bool sixtyFour : platforms) {
                file.path = ValueUnder(versionKey, locale + (sixtyFour ? L"\\win64" : L"\\win32"));
                if (!file.path.empty()) {
                    file.forSixtyFour = sixtyFour;
                    break;
                }
            }
            if (!file.path.empty())
                break;
        }
        RegCloseKey(versionKey);
    }
    RegCloseKey(library);
    return file;
}

std::wstring Expanded(const std::wstring& text) {
    wchar_t expanded[MAX_PATH * 2];
    const DWORD length = ExpandEnvironmentStringsW(text.c_str(), expanded, MAX_PATH * 2);
    return length > 0 && length <= MAX_PATH * 2 ? std::wstring(expanded) : text;
}

// A path written for 32-bit programs means, under System32, the folder Windows gives them instead.
std::wstring ForThirtyTwoBitPrograms(const std::wstring& path) {
    wchar_t system[MAX_PATH];
    wchar_t wow64[MAX_PATH];
    const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
    const UINT wow64Length = GetSystemWow64DirectoryW(wow64, MAX_PATH);
    if (systemLength == 0 || systemLength >= MAX_PATH || wow64Length == 0 || wow64Length >= MAX_PATH)
        return path;
    const std::wstring systemFolder(system, systemLength);
    if (path.size() > systemFolder.size() && path[systemFolder.size()] == L'\\' &&
        Upper(path.substr(0, systemFolder.size())) == Upper(systemFolder))
        return std::wstring(wow64, wow64Length) + path.substr(systemFolder.size());
    return path;
}

// The type libraries read so far, by file, each read once; a file that is no type library is kept as
// none, so it is not read again either.
class LibraryCache {
public:
    explicit LibraryCache(DriverSearchCounts& counts) : FCounts(counts) {}

    ITypeLib* Library(const LibraryFile& file) {
        std::wstring path = Expanded(file.path);
        if (!file.forSixtyFour && kProgramIs64Bit)
            path = ForThirtyTwoBitPrograms(path);
        const std::wstring key = (file.forSixtyFour ? L"64|" : L"32|") + Upper(path);
        const auto known = FLibraries.find(key);
        if (known != FLibraries.end())
            return known->second.Get();
        ComPtr<ITypeLib>& library = FLibraries[key];
        ++FCounts.librariesLoaded;
        // A 32-bit program sees the 64-bit System32 only with the file system's redirection off.
        PVOID redirection = nullptr;
        const bool redirectionOff =
            file.forSixtyFour && !kProgramIs64Bit && Wow64DisableWow64FsRedirection(&redirection);
        if (FAILED(
                LoadTypeLibEx(path.c_str(), REGKIND_NONE, reinterpret_cast<ITypeLib**>(library.PutVoid()))))
            library.Reset();
        if (redirectionOff)
            Wow64RevertWow64FsRedirection(redirection);
        return library.Get();
    }

private:
    DriverSearchCounts& FCounts;
    std::map<std::wstring, ComPtr<ITypeLib>> FLibraries;
};

bool ClassAnswersContract(ITypeLib& library, const std::wstring& classId) {
    CLSID id{};
    if (FAILED(CLSIDFromString(classId.c_str(), &id)))
        return false;
    ComPtr<ITypeInfo> coclass;
    if (FAILED(library.GetTypeInfoOfGuid(id, reinterpret_cast<ITypeInfo**>(coclass.PutVoid()))) || !coclass)
        return false;
    ComPtr<ITypeInfo> dispatch;
    *dispatch.PutVoid() = DefaultDispatchInterface(*coclass.Get());
    return dispatch && AnswersContract(*dispatch.Get());
}

// The name to create the class by: its version-independent ProgID where that is registered, else its
// ProgID; empty where it has neither.
std::wstring ClassProgId(HKEY classes, const std::wstring& classId) {
    for (const wchar_t* name : {L"\\VersionIndependentProgID", L"\\ProgID"}) {
        const std::wstring progId = ValueUnder(classes, classId + name);
        if (!progId.empty() && (KeyExists(progId + L"\\CLSID", RegistryView::Own) ||
                                KeyExists(progId + L"\\CLSID", RegistryView::Other)))
            return progId;
    }
    return {};
}

} // namespace

std::vector<FoundDriver> FindDriversByContract(DriverSearchCounts* counts) {
    DriverSearchCounts ownCounts;
    DriverSearchCounts& tally = counts ? *counts : ownCounts;
    tally = {};
    LibraryCache libraries(tally);
    std::map<std::wstring, LibraryFile> locations; // by library, version and view bitness
    std::set<std::wstring> seen;
    std::vector<FoundDriver> found;
    for (const RegistryView view : {RegistryView::Own, RegistryView::Other}) {
        const bool viewIsSixtyFour = ViewBitness(view) == std::wstring(L"64");
        HKEY classes = nullptr;
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L"CLSID", 0,
                          KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | ViewFlag(view),
                          &classes) != ERROR_SUCCESS)
            continue;
        for (const std::wstring& classId : Subkeys(classes)) {
            ++tally.classes;
            const std::wstring libraryId = ValueUnder(classes, classId + L"\\TypeLib");
            if (libraryId.empty())
                continue;
            ++tally.classesWithLibrary;
            const std::wstring identity = Upper(classId);
            // A class in both views is one candidate, the one of our own view, gone through first (on
            // 32-bit Windows the two views are one).
            if (seen.count(identity))
                continue;
            const std::wstring version = ValueUnder(classes, classId + L"\\Version");
            const std::wstring where =
                Upper(libraryId) + L"|" + version + (viewIsSixtyFour ? L"|64" : L"|32");
            auto location = locations.find(where);
            if (location == locations.end())
                location = locations.emplace(where, LocateLibrary(libraryId, version, viewIsSixtyFour)).first;
            if (location->second.path.empty())
                continue;
            ITypeLib* library = libraries.Library(location->second);
            if (!library || !ClassAnswersContract(*library, classId))
                continue;
            const std::wstring progId = ClassProgId(classes, classId);
            const std::wstring server = ClassServerFile(classId, view);
            if (progId.empty() || server.empty())
                continue;
            seen.insert(identity);
            found.push_back({Text(progId), Text(server), Text(classId), view});
        }
        RegCloseKey(classes);
    }
    return found;
}

std::u16string ChooseDriverProgId(const std::u16string& setting, const std::u16string& built) {
    if (!setting.empty())
        return setting;
    CLSID registered{};
    if (SUCCEEDED(CLSIDFromProgID(reinterpret_cast<const wchar_t*>(built.c_str()), &registered)))
        return built;
    const std::vector<FoundDriver> found = FindDriversByContract();
    if (found.size() == 1)
        return found.front().progId;
    if (found.empty())
        return built;
    std::vector<DriverCandidateName> names;
    for (const FoundDriver& driver : found)
        names.push_back({driver.progId, driver.serverFile});
    throw EOleException(SeveralDriversText(names));
}
