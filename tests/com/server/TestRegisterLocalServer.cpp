// The test control as a local server: an EXE that COM starts with "-Embedding" when a client asks for
// its class, which serves the objects from its own process and ends once the last of them has gone, as a
// driver built as an out-of-process server does. "/RegServer" registers it under LocalServer32 with its
// type library (for the marshalling of its dual interface), "/UnregServer" takes that away again.

#include "TestRegisterServer.h"

#include "Switches.h"
#include "TestRegisterFactory.h"

#include <objbase.h>
#include <oleauto.h>
#include <shellapi.h>
#include <windows.h>

#include <string>

namespace {

constexpr bool k64Bit = sizeof(void*) == 8;

// One class per bitness: {6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D764} and {...D732}.
const CLSID kLocalClassId = {
    0x6b8e0c41, 0x5d2a, 0x4f7e, {0x9c, 0x33, 0x2a, 0x61, 0xb1, 0xe0, 0xd7, k64Bit ? 0x64 : 0x32}};

std::wstring ClassIdText() {
    wchar_t text[64];
    StringFromGUID2(kLocalClassId, text, 64);
    return text;
}

std::wstring ProgId() {
    return std::wstring(KKT_TEST_REGISTER_LOCAL_PROGID) + (k64Bit ? L"64" : L"32");
}

std::wstring ModulePath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length == 0 || length == MAX_PATH ? std::wstring() : std::wstring(path, length);
}

LONG SetText(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    return RegSetKeyValueW(HKEY_CLASSES_ROOT, key.c_str(), name, REG_SZ, value.c_str(),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

int Register() {
    const std::wstring path = ModulePath();
    const std::wstring classKey = L"CLSID\\" + ClassIdText();
    const bool written =
        !path.empty() && SetText(classKey, nullptr, L"kktreg test register, local server") == ERROR_SUCCESS &&
        SetText(classKey + L"\\LocalServer32", nullptr, L"\"" + path + L"\"") == ERROR_SUCCESS &&
        SetText(classKey + L"\\ProgID", nullptr, ProgId()) == ERROR_SUCCESS &&
        SetText(ProgId() + L"\\CLSID", nullptr, ClassIdText()) == ERROR_SUCCESS;
    // The dual interfaces cross the process boundary through the type library's marshalling.
    ITypeLib* library = nullptr;
    const bool libraryRegistered = SUCCEEDED(LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &library));
    if (library)
        library->Release();
    return written && libraryRegistered ? 0 : 1;
}

int Unregister() {
    ITypeLib* library = nullptr;
    if (SUCCEEDED(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &library))) {
        TLIBATTR* attributes = nullptr;
        if (SUCCEEDED(library->GetLibAttr(&attributes))) {
            UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                              attributes->lcid, attributes->syskind);
            library->ReleaseTLibAttr(attributes);
        }
        library->Release();
    }
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (L"CLSID\\" + ClassIdText()).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, ProgId().c_str());
    return 0;
}

DWORD gMainThread = 0;

int Serve() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    LogHosting(L"Server started");
    gMainThread = GetCurrentThreadId();
    OnTestRegisterUnused([] { PostThreadMessageW(gMainThread, WM_QUIT, 0, 0); });
    DWORD cookie = 0;
    const HRESULT registered = CoRegisterClassObject(kLocalClassId, &TestRegisterFactory(),
                                                     CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
    if (SUCCEEDED(registered)) {
        // Calls from the clients come in as window messages of this single-threaded apartment.
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        CoRevokeClassObject(cookie);
    }
    LogHosting(L"Server ended");
    CoUninitialize();
    return SUCCEEDED(registered) ? 0 : 1;
}

// "/RegServer", "-RegServer" and "/regserver" alike.
bool IsSwitch(const wchar_t* argument, const wchar_t* name) {
    return (argument[0] == L'/' || argument[0] == L'-') && lstrcmpiW(argument + 1, name) == 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    SetTestRegisterModule(GetModuleHandleW(nullptr));
    TestRegisterSwitchesOwner() = kTestRegisterLocalOwner;
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int result = 2;
    if (arguments && count == 2 && IsSwitch(arguments[1], L"RegServer"))
        result = Register();
    else if (arguments && count == 2 && IsSwitch(arguments[1], L"UnregServer"))
        result = Unregister();
    else if (arguments && count == 2 && IsSwitch(arguments[1], L"Embedding"))
        result = Serve();
    LocalFree(arguments);
    return result;
}
