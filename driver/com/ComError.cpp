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

// The description the failed call left in the thread's error object, or empty.
std::u16string ErrorInfoDescription() {
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {};
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    const std::u16string text = TextOf(description);
    SysFreeString(description);
    return text;
}

} // namespace

std::u16string SystemErrorText(HRESULT code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text = buffer ? FromWide(buffer, length) : std::u16string();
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

void RaiseComError(HRESULT code, const std::u16string& subject) {
    throw EOleException(SystemErrorText(code) + u": " + subject);
}

void RaiseInvokeError(HRESULT code, EXCEPINFO& info, const std::u16string& member) {
    std::u16string description;
    if (code == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn)
            info.pfnDeferredFillIn(&info);
        description = TextOf(info.bstrDescription);
    } else {
        description = ErrorInfoDescription();
    }
    if (!description.empty())
        throw EOleException(description);

    std::u16string text;
    if (code == DISP_E_EXCEPTION && FAILED(info.scode))
        text = SystemErrorText(info.scode);
    else if (code == DISP_E_EXCEPTION && info.wCode != 0)
        text = u"Ошибка драйвера " + IntToStr(info.wCode);
    else
        text = SystemErrorText(code);
    text += u": " + member;
    const std::u16string source = TextOf(info.bstrSource);
    if (!source.empty())
        text += u" (" + source + u")";
    throw EOleException(text);
}
