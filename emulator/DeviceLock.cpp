#include "emulator/DeviceLock.h"

#include "platform/runtime/Exception.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A lock file removed or replaced between opening and locking is opened again; a file that keeps being
// replaced faster than this is a fault of its own.
constexpr int kLockTries = 8;

} // namespace

#if defined(_WIN32)

SystemErrorCode DeviceLock::SystemLock(FileHandle file) {
    OVERLAPPED overlapped{};
    if (LockFileEx(static_cast<HANDLE>(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &overlapped))
        return 0;
    return static_cast<SystemErrorCode>(GetLastError());
}

bool DeviceLock::Open(std::u16string& error) {
    // Without FILE_SHARE_DELETE nobody can remove or rename the lock file while a kktreg has it open.
    HANDLE handle =
        CreateFileW(FPath.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = LastSystemErrorText();
        return false;
    }
    FHandle = handle;
    return true;
}

void DeviceLock::Close() {
    if (!FHandle)
        return;
    if (FHeld) {
        OVERLAPPED overlapped{};
        UnlockFileEx(static_cast<HANDLE>(FHandle), 0, 1, 0, &overlapped);
    }
    CloseHandle(static_cast<HANDLE>(FHandle));
    FHandle = nullptr;
    FHeld = false;
}

LockAttempt DeviceLock::LockOpenFile() {
    const SystemErrorCode code = FLockCall(FHandle);
    if (code == 0)
        return {LockAttempt::Result::Taken, {}};
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING)
        return {LockAttempt::Result::HeldElsewhere, {}};
    return {LockAttempt::Result::Failed, SystemErrorText(code)};
}

namespace {

bool Identify(HANDLE file, BY_HANDLE_FILE_INFORMATION& info) {
    return GetFileInformationByHandle(file, &info) != 0;
}

} // namespace

bool DeviceLock::OpenFileIsAtPath() const {
    HANDLE atPath = CreateFileW(FPath.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (atPath == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION open{}, named{};
    const bool same = Identify(static_cast<HANDLE>(FHandle), open) && Identify(atPath, named) &&
                      open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                      open.nFileIndexHigh == named.nFileIndexHigh &&
                      open.nFileIndexLow == named.nFileIndexLow;
    CloseHandle(atPath);
    return same;
}

#else

SystemErrorCode DeviceLock::SystemLock(FileHandle file) {
    // flock belongs to the open file description, so two emulators in one process exclude each other just
    // as two processes do.
    return ::flock(file, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

bool DeviceLock::Open(std::u16string& error) {
    FDescriptor = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FDescriptor < 0) {
        error = LastSystemErrorText();
        return false;
    }
    return true;
}

void DeviceLock::Close() {
    // Closing the descriptor releases the lock.
    if (FDescriptor >= 0)
        ::close(FDescriptor);
    FDescriptor = -1;
    FHeld = false;
}

LockAttempt DeviceLock::LockOpenFile() {
    const SystemErrorCode code = FLockCall(FDescriptor);
    if (code == 0)
        return {LockAttempt::Result::Taken, {}};
    if (code == EWOULDBLOCK)
        return {LockAttempt::Result::HeldElsewhere, {}};
    return {LockAttempt::Result::Failed, SystemErrorText(code)};
}

bool DeviceLock::OpenFileIsAtPath() const {
    struct stat open {};
    struct stat named {};
    return ::fstat(FDescriptor, &open) == 0 && ::stat(FPath.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

#endif

DeviceLock::DeviceLock(std::filesystem::path path, LockCall lockCall)
    : FPath(std::move(path)), FLockCall(lockCall ? std::move(lockCall) : LockCall(SystemLock)) {
    std::u16string error;
    if (!Open(error))
        throw EOleException(u"Симулятор ККТ: не удалось открыть файл блокировки " + FPath.u16string() +
                            u": " + error);
}

DeviceLock::~DeviceLock() {
    Close();
}

LockAttempt DeviceLock::TryAcquire() {
    if (FHeld) {
        if (OpenFileIsAtPath())
            return {};
        Close();
    }
    for (int tries = 0; tries < kLockTries; ++tries) {
        std::u16string error;
#if defined(_WIN32)
        const bool open = FHandle != nullptr;
#else
        const bool open = FDescriptor >= 0;
#endif
        if (!open && !Open(error))
            return {LockAttempt::Result::Failed, error};
        LockAttempt attempt = LockOpenFile();
        if (attempt.result != LockAttempt::Result::Taken)
            return attempt;
        FHeld = true;
        // Locked only now, the file may have been removed or replaced since it was opened (the one who held
        // it may have been the one who removed it): then the lock is on a file nobody else opens.
        if (OpenFileIsAtPath())
            return attempt;
        Close();
    }
    return {LockAttempt::Result::Failed, u"файл все время заменяется другим"};
}
