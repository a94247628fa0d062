// The test COM server's DLL: the exports COM asks for, and its registration with regsvr32. Its class
// factory is TestRegisterFactory's.

#include "TestRegisterServer.h"

#include "TestRegisterFactory.h"

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include <string>

namespace {

// Answers COM's requests for one class and writes or deletes the registry keys by which clients
// find it. DllMain runs first, at load, and keeps the module handle; registration later turns that
// handle into the path stored in the registry. Objects come from the shared factory, which also
// decides, through its count of objects and locks, whether the DLL may be unloaded.
HMODULE gModule = nullptr;

// {6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A5}
const CLSID kClassId = {0x6b8e0c41, 0x5d2a, 0x4f7e, {0x9c, 0x33, 0x2a, 0x61, 0xb1, 0xe0, 0xd7, 0xa5}};

// Creates the key if it is missing; a null name sets its default value. The size is in bytes and
// includes the terminating null, so "1.0" is written as (3 + 1) * 2 = 8 bytes.
LONG SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // Without this handle GetModuleFileNameW would return the path of the host process, such
        // as regsvr32, instead of the DLL's.
        gModule = instance;
        SetTestRegisterModule(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    if (classId != kClassId)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The factory decides which interfaces it offers, so its failure for an unsupported iid goes
    // back to COM unchanged.
    return TestRegisterFactory().QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
    return TestRegisterInUse() ? S_FALSE : S_OK;
}

STDAPI DllRegisterServer() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(gModule, path, MAX_PATH);
    // A length equal to MAX_PATH means the path was cut off, and a truncated path must not be
    // registered.
    if (length == 0 || length == MAX_PATH)
        return SELFREG_E_CLASS;
    const std::wstring classKey = std::wstring(L"CLSID\\") + KKT_TEST_REGISTER_CLSID_TEXT;
    const std::wstring progIdKey = KKT_TEST_REGISTER_PROGID;
    // The chain stops at the first failed write, and keys written before it stay. MiscStatus is
    // stored as decimal text: 1024 + 16384 + 131072 gives "148480".
    const bool written =
        SetText(HKEY_CLASSES_ROOT, classKey, nullptr, L"kktreg test register") == ERROR_SUCCESS &&
        SetText(HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", nullptr, path) == ERROR_SUCCESS &&
        SetText(HKEY_CLASSES_ROOT, classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment") ==
            ERROR_SUCCESS &&
        SetText(HKEY_CLASSES_ROOT, classKey + L"\\ProgID", nullptr, progIdKey) == ERROR_SUCCESS &&
        SetText(HKEY_CLASSES_ROOT, classKey + L"\\Control", nullptr, L"") == ERROR_SUCCESS &&
        // What GetMiscStatus answering OLE_S_USEREG refers to: invisible at run time, no UI activation,
        // the client site before InitNew.
        SetText(HKEY_CLASSES_ROOT, classKey + L"\\MiscStatus", nullptr,
                std::to_wstring(OLEMISC_INVISIBLEATRUNTIME | OLEMISC_NOUIACTIVATE |
                                OLEMISC_SETCLIENTSITEFIRST)) == ERROR_SUCCESS &&
        SetText(HKEY_CLASSES_ROOT, progIdKey + L"\\CLSID", nullptr, KKT_TEST_REGISTER_CLSID_TEXT) ==
            ERROR_SUCCESS &&
        // The type library embedded in the DLL, as a driver's installer registers its own.
        SetText(HKEY_CLASSES_ROOT, classKey + L"\\TypeLib", nullptr, KKT_TEST_REGISTER_LIBRARY_TEXT) ==
            ERROR_SUCCESS &&
        SetText(HKEY_CLASSES_ROOT, classKey + L"\\Version", nullptr, L"1.0") == ERROR_SUCCESS &&
        SetText(HKEY_CLASSES_ROOT,
                std::wstring(L"TypeLib\\") + KKT_TEST_REGISTER_LIBRARY_TEXT + L"\\1.0\\0\\" +
                    (sizeof(void*) == 8 ? L"win64" : L"win32"),
                nullptr, path) == ERROR_SUCCESS;
    return written ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer() {
    // Results are ignored, so unregistering a class that was not registered still succeeds.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + KKT_TEST_REGISTER_CLSID_TEXT).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, KKT_TEST_REGISTER_PROGID);
    return S_OK;
}
