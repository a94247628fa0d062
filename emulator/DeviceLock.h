#pragma once
// The simulated register's claim on its device, like a serial port that one program holds at a time:
// an exclusive OS lock on a lock file, held from the moment it is taken until the emulator is gone, so
// that a second kktreg never mixes its calls into the same state. The OS drops the lock when the
// process ends, even by a crash, so a stale lock file does not block anyone.

#include <filesystem>

class DeviceLock {
public:
    // Opens (creating if need be) the lock file; raises EOleException when it cannot.
    explicit DeviceLock(const std::filesystem::path& path);
    ~DeviceLock();
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

    // Takes the lock without waiting, if it is not held yet; true while this object holds it.
    bool TryAcquire();
    bool Held() const { return FHeld; }

private:
#if defined(_WIN32)
    void* FHandle = nullptr;
#else
    int FDescriptor = -1;
#endif
    bool FHeld = false;
};
