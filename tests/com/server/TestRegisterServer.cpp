// The test COM server's DLL: its class factory (licensed when a switch says so), the exports COM asks
// for, and its registration with regsvr32.

#include "TestRegisterServer.h"

#include "Switches.h"
#include "TestRegister.h"

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>
#include <windows.h>

#include <string>

namespace {

std::atomic<long> gLocks{0};
HMODULE gModule = nullptr;

// {6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A5}
const CLSID kClassId = {0x6b8e0c41, 0x5d2a, 0x4f7e, {0x9c, 0x33, 0x2a, 0x61, 0xb1, 0xe0, 0xd7, 0xa5}};
// The runtime licence key the licensed class gives on a licensed machine.
const wchar_t kLicenceKey[] = KKT_TEST_REGISTER_LICENCE_KEY;

HRESULT Create(REFIID iid, void** object) {
    TestRegister* created = nullptr;
    try {
        created = new TestRegister(gModule, Switches::Read());
    } catch (...) {
        return E_FAIL;
    }
    const HRESULT result = created->QueryInterface(iid, object);
    created->Release();
    return result;
}

class ClassFactory final : public IClassFactory2 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // Only a licensed class offers the licensing interface.
        if (iid == IID_IUnknown || iid == IID_IClassFactory || (iid == IID_IClassFactory2 && IsLicensed())) {
            *object = static_cast<IClassFactory2*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // One static factory that lives as long as the module.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        LogHosting(L"CreateInstance");
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // Plain creation needs the full licence of a licensed machine.
        if (IsLicensed() && !HasKey())
            return CLASS_E_NOTLICENSED;
        return Create(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        lock ? ++gLocks : --gLocks;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetLicInfo(LICINFO* info) override {
        if (!info)
            return E_POINTER;
        const bool licensedMachine = HasKey();
        info->cbLicInfo = sizeof(LICINFO);
        info->fRuntimeKeyAvail = licensedMachine || HasRuntimeKey();
        info->fLicVerified = licensedMachine;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RequestLicKey(DWORD, BSTR* key) override {
        if (!key)
            return E_POINTER;
        LogHosting(L"RequestLicKey");
        const std::wstring licence = Switches::Read().Value(TestSwitch::Licence);
        *key = licence == L"key" || licence == L"request" ? SysAllocString(kLicenceKey) : nullptr;
        return *key ? S_OK : CLASS_E_NOTLICENSED;
    }
    HRESULT STDMETHODCALLTYPE CreateInstanceLic(IUnknown* outer, IUnknown*, REFIID iid, BSTR key,
                                                void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        LogHosting(L"CreateInstanceLic");
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (!key || std::wstring(key, SysStringLen(key)) != kLicenceKey)
            return CLASS_E_NOTLICENSED;
        return Create(iid, object);
    }

private:
    static bool IsLicensed() { return !Switches::Read().Value(TestSwitch::Licence).empty(); }
    static bool HasKey() { return Switches::Read().Value(TestSwitch::Licence) == L"key"; }
    static bool HasRuntimeKey() {
        const std::wstring licence = Switches::Read().Value(TestSwitch::Licence);
        return licence == L"runtime" || licence == L"request";
    }
};

ClassFactory gFactory;

LONG SetText(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(root, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        gModule = instance;
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** object) {
    if (classId != kClassId)
        return CLASS_E_CLASSNOTAVAILABLE;
    return gFactory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() {
    return gObjects == 0 && gLocks == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(gModule, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return SELFREG_E_CLASS;
    const std::wstring classKey = std::wstring(L"CLSID\\") + KKT_TEST_REGISTER_CLSID_TEXT;
    const std::wstring progIdKey = KKT_TEST_REGISTER_PROGID;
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
            ERROR_SUCCESS;
    return written ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + KKT_TEST_REGISTER_CLSID_TEXT).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, KKT_TEST_REGISTER_PROGID);
    return S_OK;
}
