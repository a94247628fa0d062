// A test COM server: the simulated register behind a hand-written IDispatch with the contract's
// dispatch identifiers, in process, registered with regsvr32. Its VARIANT handling is its own, written
// apart from the client adapter's, so that a fault in one is not hidden by the same fault in the other.

#include "TestRegisterServer.h"

#include "emulator/SimulatedRegister.h"
#include "platform/runtime/Exception.h"

#include <oaidl.h>
#include <objbase.h>
#include <olectl.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::atomic<long> gObjects{0};
std::atomic<long> gLocks{0};
HMODULE gModule = nullptr;

// {6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A5}
const CLSID kClassId = {0x6b8e0c41, 0x5d2a, 0x4f7e, {0x9c, 0x33, 0x2a, 0x61, 0xb1, 0xe0, 0xd7, 0xa5}};

constexpr DISPID kFirstMethodId = 10001;

const char* const kMethodNames[] = {
#define TEST_METHOD_NAME(Name) #Name,
    QUORVEL_METHODS(TEST_METHOD_NAME)
#undef TEST_METHOD_NAME
};

struct TestName {
    const wchar_t* name;
    DISPID id;
};
const TestName kTestMembers[] = {
    {L"Echo", TestMember::Echo},           {L"EchoShape", TestMember::EchoShape},
    {L"EchoRaw", TestMember::EchoRaw},     {L"CallLog", TestMember::CallLog},
    {L"Instances", TestMember::Instances},
};

std::wstring WideOf(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

BSTR AllocText(const std::u16string& text) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
}

BSTR AllocText(const std::wstring& text) {
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// The server's own reading of a VARIANT put into a contract property: only the kinds a client sends.
bool ReadPut(const VARIANT& value, OleVariant& out) {
    switch (V_VT(&value)) {
    case VT_EMPTY:
        out = OleVariant();
        return true;
    case VT_I4:
        out = OleVariant(static_cast<int32_t>(V_I4(&value)));
        return true;
    case VT_BOOL:
        out = OleVariant::BooleanBits(V_BOOL(&value));
        return true;
    case VT_DATE:
        out = OleVariant::Date(V_DATE(&value));
        return true;
    case VT_BSTR:
        out = OleVariant(
            std::u16string(reinterpret_cast<const char16_t*>(V_BSTR(&value)), SysStringLen(V_BSTR(&value))));
        return true;
    default:
        return false;
    }
}

// The server's own VARIANT for a value of the register, as a control built on automation answers.
void WriteGet(const OleVariant& value, VARIANT& out) {
    switch (value.GetKind()) {
    case OleVariant::Kind::Empty:
        V_VT(&out) = VT_EMPTY;
        return;
    case OleVariant::Kind::Integer:
        V_VT(&out) = VT_I4;
        V_I4(&out) = value.AsInteger();
        return;
    case OleVariant::Kind::Boolean:
        V_VT(&out) = VT_BOOL;
        V_BOOL(&out) = value.AsBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case OleVariant::Kind::Date:
        V_VT(&out) = VT_DATE;
        V_DATE(&out) = value.AsDate();
        return;
    case OleVariant::Kind::String:
        V_VT(&out) = VT_BSTR;
        V_BSTR(&out) = AllocText(value.AsString());
        return;
    }
}

std::wstring ShapeOf(const VARIANT& value) {
    wchar_t text[64];
    switch (V_VT(&value)) {
    case VT_EMPTY:
        return L"VT_EMPTY";
    case VT_BOOL:
        std::swprintf(text, 64, L"VT_BOOL %d", static_cast<int>(V_BOOL(&value)));
        return text;
    case VT_I4:
        std::swprintf(text, 64, L"VT_I4 %ld", static_cast<long>(V_I4(&value)));
        return text;
    case VT_DATE:
        std::swprintf(text, 64, L"VT_DATE %.17g", V_DATE(&value));
        return text;
    case VT_BSTR:
        std::swprintf(text, 64, L"VT_BSTR %u", SysStringLen(V_BSTR(&value)));
        return text;
    default:
        std::swprintf(text, 64, L"VT %u", static_cast<unsigned>(V_VT(&value)));
        return text;
    }
}

// "VT_I2 -7" and the like into a raw VARIANT; false for a text the server does not know.
bool MakeRaw(const std::wstring& spec, VARIANT& out) {
    wchar_t kind[16] = {};
    wchar_t number[32] = {};
    if (std::swscanf(spec.c_str(), L"%15ls %31ls", kind, number) < 1)
        return false;
    const std::wstring type(kind);
    if (type == L"VT_NULL") {
        V_VT(&out) = VT_NULL;
    } else if (type == L"VT_BSTR" && std::wstring(number) == L"null") {
        V_VT(&out) = VT_BSTR;
        V_BSTR(&out) = nullptr;
    } else if (type == L"VT_BOOL") {
        V_VT(&out) = VT_BOOL;
        V_BOOL(&out) = static_cast<VARIANT_BOOL>(std::wcstol(number, nullptr, 10));
    } else if (type == L"VT_I2") {
        V_VT(&out) = VT_I2;
        V_I2(&out) = static_cast<SHORT>(std::wcstol(number, nullptr, 10));
    } else if (type == L"VT_UI1") {
        V_VT(&out) = VT_UI1;
        V_UI1(&out) = static_cast<BYTE>(std::wcstoul(number, nullptr, 10));
    } else if (type == L"VT_UI4") {
        V_VT(&out) = VT_UI4;
        V_UI4(&out) = static_cast<ULONG>(std::wcstoul(number, nullptr, 10));
    } else if (type == L"VT_R8") {
        V_VT(&out) = VT_R8;
        V_R8(&out) = std::wcstod(number, nullptr);
    } else {
        return false;
    }
    return true;
}

std::filesystem::path FreshFolder() {
    static std::atomic<unsigned> counter{0};
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    wchar_t name[64];
    std::swprintf(name, 64, L"kkt-test-register-%lu-%u", GetCurrentProcessId(), counter++);
    return std::filesystem::path(std::wstring(temp, length)) / name;
}

class TestRegister final : public IDispatch {
public:
    TestRegister() : FFolder(FreshFolder()) {
        EmulatorOptions options;
        options.dataFolder = FFolder;
        options.report = [](const std::u16string&) {};
        FRegister = std::make_unique<SimulatedRegister>(options);
        VariantInit(&FEcho);
        ++gObjects;
    }
    ~TestRegister() {
        VariantClear(&FEcho);
        FRegister.reset();
        std::error_code ignored;
        std::filesystem::remove_all(FFolder, ignored);
        --gObjects;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --FReferences;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        *info = nullptr;
        return DISP_E_BADINDEX;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (count != 1) // the contract's methods take no arguments
            return DISP_E_UNKNOWNNAME;
        Log(std::wstring(L"names ") + names[0]);
        *ids = IdOf(names[0]);
        return *ids == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    }

    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* error, UINT* argumentError) override {
        try {
            if (id >= kFirstMethodId && id < kFirstMethodId + static_cast<DISPID>(std::size(kMethodNames))) {
                if (!(flags & DISPATCH_METHOD))
                    return DISP_E_MEMBERNOTFOUND;
                const char* name = kMethodNames[id - kFirstMethodId];
                Log(L"call " + WideOf(name));
                const int32_t code = FRegister->CallMethod(name);
                if (result) {
                    V_VT(result) = VT_I4;
                    V_I4(result) = code;
                }
                return S_OK;
            }
            if (flags & DISPATCH_PROPERTYPUT) {
                if (params->cArgs != 1 || params->cNamedArgs != 1 ||
                    params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                    return DISP_E_BADPARAMCOUNT;
                return Put(id, params->rgvarg[0], argumentError);
            }
            if (flags & DISPATCH_PROPERTYGET)
                return Get(id, result);
            return DISP_E_MEMBERNOTFOUND;
        } catch (const Exception& failure) {
            // The control's own description of what went wrong, as automation hands it back.
            if (!error)
                return E_FAIL;
            *error = EXCEPINFO{};
            error->bstrSource = SysAllocString(KKT_TEST_REGISTER_PROGID);
            error->bstrDescription = AllocText(failure.Message());
            error->scode = E_FAIL;
            return DISP_E_EXCEPTION;
        }
    }

private:
    DISPID IdOf(const wchar_t* name) const {
        for (size_t i = 0; i < std::size(kMethodNames); ++i)
            if (_wcsicmp(name, WideOf(kMethodNames[i]).c_str()) == 0)
                return kFirstMethodId + static_cast<DISPID>(i);
        for (const TestName& member : kTestMembers)
            if (_wcsicmp(name, member.name) == 0)
                return member.id;
        return DISPID_UNKNOWN;
    }

    void Log(const std::wstring& entry) { FLog += entry + L"\n"; }

    HRESULT Put(DISPID id, VARIANT& value, UINT* argumentError) {
        if (id == TestMember::Echo) {
            VariantClear(&FEcho);
            return VariantCopyInd(&FEcho, &value);
        }
        if (id == TestMember::EchoRaw) {
            if (V_VT(&value) != VT_BSTR)
                return DISP_E_TYPEMISMATCH;
            VariantClear(&FEcho);
            return MakeRaw(std::wstring(V_BSTR(&value), SysStringLen(V_BSTR(&value))), FEcho) ? S_OK
                                                                                              : E_INVALIDARG;
        }
        PropertyKind kind{};
        if (!PropertyKindOf(id, kind))
            return DISP_E_MEMBERNOTFOUND;
        Log(L"put " + std::to_wstring(id));
        OleVariant read;
        if (!ReadPut(value, read)) {
            if (argumentError)
                *argumentError = 0;
            return DISP_E_TYPEMISMATCH;
        }
        FRegister->SetProperty(id, read);
        return S_OK;
    }

    HRESULT Get(DISPID id, VARIANT* result) {
        if (!result)
            return E_INVALIDARG;
        switch (id) {
        case TestMember::Echo:
            return VariantCopy(result, &FEcho);
        case TestMember::EchoShape:
            V_VT(result) = VT_BSTR;
            V_BSTR(result) = AllocText(ShapeOf(FEcho));
            return S_OK;
        case TestMember::CallLog:
            V_VT(result) = VT_BSTR;
            V_BSTR(result) = AllocText(FLog);
            FLog.clear();
            return S_OK;
        case TestMember::Instances:
            V_VT(result) = VT_I4;
            V_I4(result) = gObjects;
            return S_OK;
        }
        PropertyKind kind{};
        if (!PropertyKindOf(id, kind))
            return DISP_E_MEMBERNOTFOUND;
        Log(L"get " + std::to_wstring(id));
        WriteGet(FRegister->GetProperty(id), *result);
        return S_OK;
    }

    std::atomic<ULONG> FReferences{1};
    std::filesystem::path FFolder;
    std::unique_ptr<SimulatedRegister> FRegister;
    VARIANT FEcho;
    std::wstring FLog;
};

class ClassFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // One static factory that lives as long as the module.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        TestRegister* created = nullptr;
        try {
            created = new TestRegister();
        } catch (...) {
            return E_FAIL;
        }
        const HRESULT result = created->QueryInterface(iid, object);
        created->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        lock ? ++gLocks : --gLocks;
        return S_OK;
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
        SetText(HKEY_CLASSES_ROOT, progIdKey + L"\\CLSID", nullptr, KKT_TEST_REGISTER_CLSID_TEXT) ==
            ERROR_SUCCESS;
    return written ? S_OK : SELFREG_E_CLASS;
}

STDAPI DllUnregisterServer() {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::wstring(L"CLSID\\") + KKT_TEST_REGISTER_CLSID_TEXT).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, KKT_TEST_REGISTER_PROGID);
    return S_OK;
}
