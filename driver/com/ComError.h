#pragma once
// A failing HRESULT as the automation error the program shows: the control's own description where it
// gave one, else the system's text for the code with the member or the ProgID it concerns.

#include <oaidl.h>
#include <objbase.h>

#include <string>

// The system's text for an HRESULT in the user's language, without the trailing line break and without
// its one final full stop (the error display adds its own); "OLE error 800401F3" where the system has no
// text. Its inserts ("%1" in "Bad EXE format for %1.") are filled with the given text, or taken out with
// the blank before them when there is none.
std::u16string SystemErrorText(HRESULT code, const std::u16string& insert = {});

// Raises EOleException with the system's text for the code.
[[noreturn]] void RaiseComError(HRESULT code);

// Raises EOleException "<system's text>: <subject>", the subject being the member or the ProgID the
// failure concerns; the text's inserts are filled with the given one (a server's path), else with the
// subject.
[[noreturn]] void RaiseComError(HRESULT code, const std::u16string& subject,
                                const std::u16string& insert = {});

// Raises EOleException for a failed IDispatch::Invoke of a member of the control: the control's
// description from the exception information (asking the control to fill it in when it deferred that,
// unless the control is in another process, where the system's stub has done so) or, for any other
// failure, from the error object the call left on the thread. That object is taken off the thread
// (GetErrorInfo) right after the call, before the control is asked anything else, since answering
// QueryInterface, InterfaceSupportsErrorInfo or GetTypeInfo may replace it (and a proxy's every call
// can); it is shown only where the control says through ISupportErrorInfo that its IDispatch sets one
// (else the object may be a stale one that a component inside the control left). Without a description,
// the system's text for the exception's code, the control's own error number (wCode) or the failure
// code, with the member and the control's source. An exception with neither code nor text still names
// the member.
[[noreturn]] void RaiseInvokeError(HRESULT code, EXCEPINFO& info, IErrorInfo* errorObject,
                                   const std::u16string& member, IUnknown& control);
