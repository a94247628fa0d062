#pragma once
// A failing HRESULT as the automation error the program shows: the control's own description where it
// gave one, else the system's text for the code.

#include <oaidl.h>
#include <objbase.h>

#include <string>

// The system's text for an HRESULT in the user's language, without the trailing line break and full
// stop (the error display adds its own); "OLE error 800401F3" where the system has no text.
std::u16string SystemErrorText(HRESULT code);

// Raises EOleException with the system's text for the code.
[[noreturn]] void RaiseComError(HRESULT code);

// Raises EOleException for a failed IDispatch::Invoke: for DISP_E_EXCEPTION the description the control
// put into the exception information (asking the control to fill it in when it deferred that), else the
// system's text for the error code.
[[noreturn]] void RaiseInvokeError(HRESULT code, EXCEPINFO& info);
