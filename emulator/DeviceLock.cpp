#include "emulator/DeviceLock.h"

#include "platform/runtime/Exception.h"
#include "platform/runtime/TextCodec.h"

#if defined(_WIN32)
#include <string>
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void CannotOpen(const std::filesystem::path& path, const std::string& reason) {
    throw EOleException(u"Симулятор ККТ: не удалось открыть файл блокировки " + path.u16string() + u": " +
                        FromUtf8(reason));
}

} // namespace

#if defined(_WIN32)

DeviceLock::DeviceLock(const std::filesystem::path& path, LockCall lockCall)
    : FLockCall(std::move(lockCall)) {
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        CannotOpen(path, "Windows error " + std::to_string(GetLastError()));
    FHandle = handle;
}

DeviceLock::~DeviceLock() {
    if (FHeld) {
        OVERLAPPED overlapped{};
        UnlockFileEx(static_cast<HANDLE>(FHandle), 0, 1, 0, &overlapped);
    }
    CloseHandle(static_cast<HANDLE>(FHandle));
}

LockAttempt DeviceLock::LockNow() {
    OVERLAPPED overlapped{};
    if (LockFileEx(static_cast<HANDLE>(FHandle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &overlapped))
        return {};
    const DWORD code = GetLastError();
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
        return {LockAttempt::Result::HeldElsewhere, {}};
    return {LockAttempt::Result::Failed, u"ошибка Windows " + FromUtf8(std::to_string(code))};
}

#else

DeviceLock::DeviceLock(const std::filesystem::path& path, LockCall lockCall)
    : FLockCall(std::move(lockCall)) {
    FDescriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FDescriptor < 0)
        CannotOpen(path, std::strerror(errno));
}

DeviceLock::~DeviceLock() {
    // Closing the descriptor releases the lock.
    ::close(FDescriptor);
}

LockAttempt DeviceLock::LockNow() {
    // flock belongs to the open file description, so two emulators in one process exclude each other just
    // as two processes do.
    if (::flock(FDescriptor, LOCK_EX | LOCK_NB) == 0)
        return {};
    if (errno == EWOULDBLOCK)
        return {LockAttempt::Result::HeldElsewhere, {}};
    return {LockAttempt::Result::Failed, FromUtf8(std::strerror(errno))};
}

#endif

LockAttempt DeviceLock::TryAcquire() {
    if (FHeld)
        return {};
    LockAttempt attempt = FLockCall ? FLockCall() : LockNow();
    FHeld = attempt.result == LockAttempt::Result::Taken;
    return attempt;
}
