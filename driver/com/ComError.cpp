#include "driver/com/ComError.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/SysUtils.h"

#include <cstdio>

namespace {

std::u16string FromWide(const wchar_t* text, size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

std::u16string TextOf(BSTR text) {
    return text ? FromWide(text, SysStringLen(text)) : std::u16string();
}

// The interface identifier of the control's own dispatch interface, from its type information; IID_NULL
// where it offers none.
IID OwnInterfaceId(IUnknown& control) {
    IID id = IID_NULL;
    IDispatch* dispatch = nullptr;
    if (FAILED(control.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
        return id;
    ITypeInfo* info = nullptr;
    UINT count = 0;
    if (SUCCEEDED(dispatch->GetTypeInfoCount(&count)) && count > 0 &&
        SUCCEEDED(dispatch->GetTypeInfo(0, LOCALE_NEUTRAL, &info)) && info) {
        TYPEATTR* attributes = nullptr;
        if (SUCCEEDED(info->GetTypeAttr(&attributes)) && attributes) {
            id = attributes->guid;
            info->ReleaseTypeAttr(attributes);
        }
        info->Release();
    }
    dispatch->Release();
    return id;
}

// Whether the control sets the thread's error object when a call through its IDispatch fails: it may
// say so for IDispatch, or, as a dual interface's control often does, for its own interface only.
bool SetsErrorInfo(IUnknown& control) {
    ISupportErrorInfo* support = nullptr;
    if (FAILED(control.QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) || !support)
        return false;
    bool sets = support->InterfaceSupportsErrorInfo(IID_IDispatch) == S_OK;
    if (!sets) {
        const IID own = OwnInterfaceId(control);
        sets = own != IID_NULL && support->InterfaceSupportsErrorInfo(own) == S_OK;
    }
    support->Release();
    return sets;
}

// Whether the control is a proxy to a local server, which COM's proxy manager is (it alone answers for
// IMultiQI). Across processes the system's stub calls a deferred fill-in in the server, as Windows does; a
// proxy that hands back the server's function instead (Wine's) gives an address in another process,
// which must not be called here.
bool IsProxy(IUnknown& control) {
    IUnknown* multiQi = nullptr;
    if (FAILED(control.QueryInterface(IID_IMultiQI, reinterpret_cast<void**>(&multiQi))) || !multiQi)
        return false;
    multiQi->Release();
    return true;
}

// The description in the error object the failed call left on the thread, where it can be trusted.
std::u16string ErrorInfoDescription(IErrorInfo* errorObject, bool trusted) {
    if (!errorObject || !trusted)
        return {};
    BSTR description = nullptr;
    errorObject->GetDescription(&description);
    const std::u16string text = TextOf(description);
    SysFreeString(description);
    return text;
}

// "%1", "%2", ... and "%1!s!" in a system text, each replaced by the insert; without one, taken out with
// the blank in front of it.
std::u16string FillInserts(const std::u16string& text, const std::u16string& insert) {
    std::u16string filled;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%' || i + 1 >= text.size() || text[i + 1] < u'1' || text[i + 1] > u'9') {
            filled += text[i];
            continue;
        }
        size_t end = i + 2;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        if (end < text.size() && text[end] == u'!') {
            const size_t close = text.find(u'!', end + 1);
            if (close != std::u16string::npos)
                end = close + 1;
        }
        if (insert.empty()) {
            if (!filled.empty() && filled.back() == u' ')
                filled.pop_back();
            else if (filled.empty() && end < text.size() && text[end] == u' ')
                ++end;
        } else {
            filled += insert;
        }
        i = end - 1;
    }
    return filled;
}

} // namespace

std::u16string SystemErrorText(HRESULT code, const std::u16string& insert) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text = buffer ? FillInserts(FromWide(buffer, length), insert) : std::u16string();
    LocalFree(buffer);
    while (!text.empty() && text.back() <= u' ')
        text.pop_back();
    // One full stop only: an ellipsis that ends a text keeps its other points.
    if (!text.empty() && text.back() == u'.')
        text.pop_back();
    if (text.empty()) {
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "OLE error %.8lX", static_cast<unsigned long>(code));
        text.assign(fallback, fallback + std::char_traits<char>::length(fallback));
    }
    return text;
}

void RaiseComError(HRESULT code) {
    throw EOleException(SystemErrorText(code));
}

void RaiseComError(HRESULT code, const std::u16string& subject, const std::u16string& insert) {
    throw EOleException(SystemErrorText(code, insert.empty() ? subject : insert) + u": " + subject);
}

void RaiseInvokeError(HRESULT code, EXCEPINFO& info, IErrorInfo* errorObject, const std::u16string& member,
                      IUnknown& control) {
    std::u16string description;
    if (code == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn && !IsProxy(control))
            info.pfnDeferredFillIn(&info);
        description = TextOf(info.bstrDescription);
    } else {
        description = ErrorInfoDescription(errorObject, SetsErrorInfo(control));
    }
    if (!description.empty())
        throw EOleException(description);

    std::u16string text;
    if (code == DISP_E_EXCEPTION && FAILED(info.scode))
        text = SystemErrorText(info.scode, member);
    else if (code == DISP_E_EXCEPTION && info.wCode != 0)
        text = u"Ошибка драйвера " + IntToStr(info.wCode);
    else if (code == DISP_E_EXCEPTION)
        // The control raised an exception and said nothing about it: which member failed is all we know.
        text = u"Ошибка драйвера без кода и описания";
    else
        text = SystemErrorText(code, member);
    text += u": " + member;
    const std::u16string source = TextOf(info.bstrSource);
    if (!source.empty())
        text += u" (" + source + u")";
    throw EOleException(text);
}
