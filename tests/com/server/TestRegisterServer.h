#pragma once
// The test COM server "KktReg.TestRegister": the simulated register behind a control built like the
// maker's — a dual interface whose dispatch the system makes from the type library embedded in the DLL,
// IOleObject and IPersistStreamInit that refuse work before InitNew, and, by switch, a licensed class.
// Shared by the server and the tests that drive it; nothing of the client's code is in the server.

#include <windows.h>

#include <string>

// A simulated register in a fresh folder of its own per instance.
#define KKT_TEST_REGISTER_PROGID L"KktReg.TestRegister"
#define KKT_TEST_REGISTER_CLSID_TEXT L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7A5}"
// Its type library, registered with the class.
#define KKT_TEST_REGISTER_LIBRARY_TEXT L"{6B8E0C41-5D2A-4F7E-9C33-2A61B1E0D7B0}"

// Switches: values under HKEY_CURRENT_USER\Software\kktreg\TestRegister\<process id>, read when the class
// factory is asked for and when an object is made. Without any, the server is an OLE object that needs
// InitNew. The key is the client process's own (the server runs in it), so test programs that run at the
// same time in one Wine prefix do not switch each other's server. The local server runs in a process of
// its own and reads them under "local" instead (TestRegisterSwitchesOwner), where the tests that use it
// set them: the test programs of one prefix take turns.
inline std::wstring& TestRegisterSwitchesOwner() {
    static std::wstring owner = std::to_wstring(GetCurrentProcessId());
    return owner;
}
inline std::wstring TestRegisterSwitchesKey() {
    return L"Software\\kktreg\\TestRegister\\" + TestRegisterSwitchesOwner();
}
inline constexpr const wchar_t* kTestRegisterLocalOwner = L"local";
// Switches also come from this environment variable of the client process, "<name>=<value>;...", for a
// program started from outside; the registry's values win.
inline constexpr const wchar_t* TestRegisterSwitchesVariable = L"KKT_TEST_REGISTER_SWITCHES";
namespace TestSwitch {
// "plain": an automation object only (no IOleObject, no persistence); "bag": an OLE object initialised
// through IPersistPropertyBag instead of IPersistStreamInit.
inline constexpr const wchar_t* Object = L"Object";
// "1": GetMiscStatus asks for the client site before InitNew (OLEMISC_SETCLIENTSITEFIRST).
inline constexpr const wchar_t* SetClientSiteFirst = L"SetClientSiteFirst";
// "key": a licensed class on a licensed machine, which creates plainly and gives its runtime licence key;
// "none": the same class on a machine without a licence, so it creates nothing and gives no key either.
inline constexpr const wchar_t* Licence = L"Licence";
// "1": the type information swaps the identifiers of RowNumber (206) and TableNumber (223).
inline constexpr const wchar_t* Renumbered = L"Renumbered";
// "1": the object offers no type information.
inline constexpr const wchar_t* NoTypeInfo = L"NoTypeInfo";
// "Answer.<property>": the property answers with another kind — "VT_R8", "VT_I8", "VT_BSTR", ... (the
// register's value coerced), "VT_I8 3000000000" (that value), "VT_BYREF" (a reference to the register's
// value), "VT_BYREF null" (a null reference).
inline constexpr const wchar_t* AnswerPrefix = L"Answer.";
// "Fail.<member>": the member fails, in one of the ways a control reports errors:
// "scode"     DISP_E_EXCEPTION, scode E_FAIL, the description "Нет связи с ККТ", source the ProgID;
// "wcode"     DISP_E_EXCEPTION, wCode 7001 and no description, source the ProgID;
// "deferred"  DISP_E_EXCEPTION whose description "Нет связи с ККТ" comes from pfnDeferredFillIn;
// "errorinfo" E_FAIL from Invoke itself, the description "Нет связи с ККТ" in IErrorInfo;
// "empty"     DISP_E_EXCEPTION, scode E_FAIL, an empty description.
inline constexpr const wchar_t* FailPrefix = L"Fail.";
// "<method>": while that method runs, the object handles the thread's pending window messages, as a
// control's own dialog does.
inline constexpr const wchar_t* PumpDuring = L"PumpDuring";
// Written by the server: its hosting events, one a line — "CreateInstance", "CreateInstanceLic",
// "GetMiscStatus", "SetClientSite", "UserMode -1" (the container's ambient property), "InitNew",
// "Close 1", "SetClientSite null", "Destroyed".
inline constexpr const wchar_t* HostLog = L"HostLog";

// Controls as the ones met outside behave. "Licence" also takes "runtime": the class on a machine that
// holds only its run-time licence (fRuntimeKeyAvail 1, fLicVerified 0), whose RequestLicKey refuses and
// whose CreateInstanceLic takes KKT_TEST_REGISTER_LICENCE_KEY; and "request": the same, but RequestLicKey
// gives that key. "Answer.<member>" also takes "VT_EMPTY" and "VT_NULL" (a method answering nothing), and
// "Fail.<member>" takes "stale" (E_FAIL from Invoke, with an error object "Ошибка внутреннего компонента"
// that a component inside left on the thread) and "bare" (DISP_E_EXCEPTION with nothing filled in).
// "no": ISupportErrorInfo answers S_FALSE for every interface (the default is S_OK for IDispatch and the
// control's own interface); "interface": S_OK for its own interface only, as a dual one's often does.
inline constexpr const wchar_t* ErrorInfoSupport = L"ErrorInfoSupport";
// "1": the type information and the names are those of an older build of the driver, without
// RegistrationReasonCode and FNBuildReregistrationReport. With "Renumbered" the names, not only the
// type information, give RowNumber and TableNumber each other's identifiers.
inline constexpr const wchar_t* Older = L"Older";
// "userreg": GetMiscStatus answers OLE_S_USEREG; the registered status asks for the site before InitNew,
// and the object needs it then.
inline constexpr const wchar_t* MiscStatus = L"MiscStatus";
// "SetClientSite" or "InitNew": that step of the hosting fails with E_FAIL.
inline constexpr const wchar_t* FailHosting = L"FailHosting";
// "1": SetClientSite also logs the container's LocaleID ambient property, "LocaleID 1049".
inline constexpr const wchar_t* AskLocale = L"AskLocale";
// "call": an "Answer." switch converts the answer in the locale the call was made in, not the invariant
// one, as a control formats its text for the user.
inline constexpr const wchar_t* AnswerLocale = L"AnswerLocale";
// Object "storage": an OLE object persisted only through IPersistStorage; its InitNew logs
// "InitNew storage" and writes a stream into the storage it is given.

// "1": ShowProperties opens a window owned by the window the client site gives (IOleWindow::GetWindow,
// as a control finds the owner of its dialogs), writes "Dialog owner <the window's owner handle, in
// decimal>" to the hosting log ("Dialog owner none" without a site window) and closes it again.
inline constexpr const wchar_t* DialogOwner = L"DialogOwner";
// "1": ShowProperties opens the control's own settings dialog, a modal Win32 dialog owned by the site's
// window, and returns once the user has closed it (see PropertiesDialog.h).
inline constexpr const wchar_t* ModalDialog = L"ModalDialog";
// "1": the control makes that dialog ahead, hidden and owned by the site's window, when it is given its
// client site, as drivers make their dialogs before the call that shows them, and writes "Dialog made
// hidden" to the hosting log; ShowProperties shows it and returns once the user has closed it, as the
// modal one, and hides it again (see MakePropertiesDialog).
inline constexpr const wchar_t* HiddenDialog = L"HiddenDialog";
// "<method>": that method handles no window message while it runs, as a slow call into a device does:
// it writes "Blocked <method>" to the hosting log, sets the event TestRegisterCallEntered() and waits
// until TestRegisterCallRelease() is set. The release stays set, so later calls run straight through.
inline constexpr const wchar_t* BlockDuring = L"BlockDuring";

// The error object, the owner window and the licence key.
// "QueryInterface", "InterfaceSupportsErrorInfo" or "GetTypeInfo": whenever the control is asked that, it
// leaves an error object of its own on the thread, "Ошибка внутреннего компонента", in place of the one a
// failed call left there, as a control whose framework reports through the error object on those paths.
inline constexpr const wchar_t* ReplaceErrorInfo = L"ReplaceErrorInfo";
// "1": the control asks its site for its window once, in SetClientSite (IOleInPlaceSite::GetWindow), as
// some controls do, writes "Site window <the handle, in decimal>" ("Site window none" when it gets none)
// to the hosting log, and owns its dialogs (DialogOwner) by that window instead of asking again.
inline constexpr const wchar_t* WindowAtSite = L"WindowAtSite";
// "<key>": the run-time licence key the licensed class takes, instead of KKT_TEST_REGISTER_LICENCE_KEY.
inline constexpr const wchar_t* LicenceKey = L"LicenceKey";
} // namespace TestSwitch

// The events of BlockDuring, the client process's own like the switches.
inline std::wstring TestRegisterCallEntered() {
    return L"KktReg.TestRegister.Entered." + std::to_wstring(GetCurrentProcessId());
}
inline std::wstring TestRegisterCallRelease() {
    return L"KktReg.TestRegister.Release." + std::to_wstring(GetCurrentProcessId());
}

// The run-time licence key the licensed class takes.
#define KKT_TEST_REGISTER_LICENCE_KEY L"kktreg-test-licence-2026"
#define KKT_TEST_REGISTER_LICENCE_KEY_U16 u"kktreg-test-licence-2026"
// The description of the error object the "stale" failure leaves behind.
#define KKT_TEST_REGISTER_STALE_FAILURE L"Ошибка внутреннего компонента"

// The server's description of the errors it raises on switch.
#define KKT_TEST_REGISTER_FAILURE L"Нет связи с ККТ"
#define KKT_TEST_REGISTER_FAILURE_U16 u"Нет связи с ККТ"

namespace TestMember {
// Keeps whatever VARIANT is put into it, and answers with it unchanged.
inline constexpr int Echo = 9001;
// The raw form of the VARIANT Echo holds, as text: "VT_BOOL -1", "VT_BSTR 5", "VT_I4 -7",
// "VT_DATE 45366.5", "VT_EMPTY".
inline constexpr int EchoShape = 9002;
// What reached the object since the log was last read, one entry per line: "names ReadTable",
// "put 223", "get 246", "call ReadTable".
inline constexpr int CallLog = 9004;
// How many objects of the server are alive.
inline constexpr int Instances = 9005;
// The process that serves the object: "<process id> <32 or 64, its bitness>".
inline constexpr int Server = 9006;
} // namespace TestMember

// The same control as a local server, an EXE registered under LocalServer32 ("kkt_test_register_local.exe
// /RegServer"), with a class of its own for each bitness, so that servers of both can be registered in
// one prefix: "KktReg.TestRegister.Local32" and "KktReg.TestRegister.Local64". It writes "Server started"
// to the hosting log when it starts, and "Server ended" when its last object has gone and it ends.
#define KKT_TEST_REGISTER_LOCAL_PROGID L"KktReg.TestRegister.Local"
