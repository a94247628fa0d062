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

// Switches: values under HKEY_CURRENT_USER\Software\kktreg\TestRegister\<process id>, read when the class
// factory is asked for and when an object is made. Without any, the server is an OLE object that needs
// InitNew. The key is the client process's own (the server runs in it), so test programs that run at the
// same time in one Wine prefix do not switch each other's server.
inline std::wstring TestRegisterSwitchesKey() {
    return L"Software\\kktreg\\TestRegister\\" + std::to_wstring(GetCurrentProcessId());
}
namespace TestSwitch {
// "plain": an automation object only (no IOleObject, no persistence); "bag": an OLE object initialised
// through IPersistPropertyBag instead of IPersistStreamInit.
inline constexpr const wchar_t* Object = L"Object";
// "1": GetMiscStatus asks for the client site before InitNew (OLEMISC_SETCLIENTSITEFIRST).
inline constexpr const wchar_t* SetClientSiteFirst = L"SetClientSiteFirst";
// "key": a licensed class that refuses plain creation and gives its runtime licence key; "none": the
// same class on a machine without a licence, so it gives no key either.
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

// "1": ShowProperties opens a window owned by the window the client site gives (IOleWindow::GetWindow,
// as a control finds the owner of its dialogs), writes "Dialog owner <the window's owner handle, in
// decimal>" to the hosting log ("Dialog owner none" without a site window) and closes it again.
inline constexpr const wchar_t* DialogOwner = L"DialogOwner";
// "<method>": that method handles no window message while it runs, as a slow call into a device does:
// it writes "Blocked <method>" to the hosting log, sets the event TestRegisterCallEntered() and waits
// until TestRegisterCallRelease() is set. The release stays set, so later calls run straight through.
inline constexpr const wchar_t* BlockDuring = L"BlockDuring";
} // namespace TestSwitch

// The events of BlockDuring, the client process's own like the switches.
inline std::wstring TestRegisterCallEntered() {
    return L"KktReg.TestRegister.Entered." + std::to_wstring(GetCurrentProcessId());
}
inline std::wstring TestRegisterCallRelease() {
    return L"KktReg.TestRegister.Release." + std::to_wstring(GetCurrentProcessId());
}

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
} // namespace TestMember
