#pragma once
// The simulated register's claim on its device, like a serial port that one program holds at a time:
// an exclusive OS lock on a lock file, held from the moment it is taken until the emulator is gone, so
// that a second kktreg never mixes its calls into the same state. The OS drops the lock when the
// process ends, even by a crash, so a stale lock file does not block anyone.

#include <filesystem>
#include <functional>
#include <string>

// What trying the lock came to. Only a lock held by another program means the device is busy; any other
// failure (a file system that cannot lock, say) is an error of its own with the system's text.
struct LockAttempt {
    enum class Result { Taken, HeldElsewhere, Failed };
    Result result = Result::Taken;
    std::u16string error; // the system's text, for Failed
};

class DeviceLock {
public:
    // Takes the OS lock once; tests replace it, since a lock that fails for another reason than a holder
    // cannot be had on every file system.
    using LockCall = std::function<LockAttempt()>;

    // Opens (creating if need be) the lock file; raises EOleException when it cannot.
    explicit DeviceLock(const std::filesystem::path& path, LockCall lockCall = {});
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Takes the lock without waiting, if it is not held yet; Taken while this object holds it.
    LockAttempt TryAcquire();
    bool Held() const { return FHeld; }

private:
    LockAttempt LockNow();

    LockCall FLockCall;
#if defined(_WIN32)
    void* FHandle = nullptr;
#else
    int FDescriptor = -1;
#endif
    bool FHeld = false;
};
