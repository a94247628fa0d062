/*
 * Fetches the operating system's message for an error number, through FormatMessageW on Windows
 * and strerror elsewhere. LastSystemErrorText reads the thread's current error, so it must run
 * before another call can overwrite that.
 */
#include "emulator/SystemErrorText.h"

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextCodec.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

std::u16string SystemErrorText(SystemErrorCode code) {
#if defined(_WIN32)
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text(buffer, buffer + length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
        text.pop_back();
    // A number the system has no message for leaves the text empty, so the number itself is shown.
    return text.empty() ? u"код ошибки " + IntToStr(code) : text;
#else
    return FromUtf8(std::strerror(code));
#endif
}

std::u16string LastSystemErrorText() {
#if defined(_WIN32)
    return SystemErrorText(static_cast<SystemErrorCode>(GetLastError()));
#else
    return SystemErrorText(errno);
#endif
}
