#pragma once
// The simulated register's claim on its device, like a serial port that one program holds at a time:
// an exclusive OS lock on a lock file, held from the moment it is taken until the emulator is gone, so
// that a second kktreg never mixes its calls into the same state. The OS drops the lock when the
// process ends, even by a crash, so a stale lock file does not block anyone.

#include "emulator/SystemErrorText.h"

#include <filesystem>
#include <functional>
#include <string>

// What trying the lock came to. Only a lock held by another program means the device is busy; any other
// failure (a file system that cannot lock, say) is an error of its own with the system's text.
struct LockAttempt {
    enum class Result {
        Held,          // this object held the lock already, on the file at the path
        Taken,         // taken just now: the first time, or again after the lock file was replaced
        HeldElsewhere, // another program holds it
        Failed,
    };
    Result result = Result::Held;
    std::u16string error; // the system's text, for Failed
};

class DeviceLock {
public:
#if defined(_WIN32)
    using FileHandle = void*;
#else
    using FileHandle = int;
#endif
    // One try of the system's exclusive lock on the open lock file, without waiting: 0 when it is had,
    // else the system's error number. Tests put a stand-in here that fails with a chosen error, so that
    // each error the system may give passes through the register's own reading of it.
    using LockCall = std::function<SystemErrorCode(FileHandle file)>;
    // The real one: flock, or LockFileEx on Windows.
    static SystemErrorCode SystemLock(FileHandle file);

    // Opens (creating if need be) the lock file; raises EOleException when it cannot.
    explicit DeviceLock(std::filesystem::path path, LockCall lockCall = {});
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Makes sure this object holds the lock on the file that is at the path now, taking it without
    // waiting if need be. A lock on a file that was removed or replaced since excludes nobody: another
    // program may have made a new file there and locked it, so such a lock is let go and the file at the
    // path is locked instead.
    LockAttempt TryAcquire();
    bool Held() const {
        return FHeld;
    }

private:
    bool Open(std::u16string& error);
    void Close();
    LockAttempt LockOpenFile();
    // Whether the open file is the one the path names now (device and inode; volume and file index).
    bool OpenFileIsAtPath() const;

    std::filesystem::path FPath;
    LockCall FLockCall;
#if defined(_WIN32)
    void* FHandle = nullptr; // no file open
#else
    int FDescriptor = -1;
#endif
    bool FHeld = false;
};
