#include "driver/com/ComError.h"

#include "platform/runtime/Exception.h"

#include <cstdio>

namespace {

std::u16string FromWide(const wchar_t* text, size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

} // namespace

std::u16string SystemErrorText(HRESULT code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text = buffer ? FromWide(buffer, length) : std::u16string();
    LocalFree(buffer);
    while (!text.empty() && (text.back() <= u' ' || text.back() == u'.'))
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

void RaiseInvokeError(HRESULT code, EXCEPINFO& info) {
    if (code == DISP_E_EXCEPTION) {
        if (info.pfnDeferredFillIn)
            info.pfnDeferredFillIn(&info);
        const UINT length = SysStringLen(info.bstrDescription);
        if (length > 0)
            throw EOleException(FromWide(info.bstrDescription, length));
        if (FAILED(info.scode))
            RaiseComError(info.scode);
    }
    RaiseComError(code);
}
