/*
 * Turns the handle of a touch message into plain id and flag records through Win32, or yields none
 * without it. SystemTouchRecords gives the caller ownership of the build's one implementation.
 * Read leaves the handle open, so Close is a separate step that must come after it.
 */
#include "platform/widgets/TouchRecords.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)

class SystemRecords final : public TouchRecords {
public:
    std::optional<std::vector<TouchRecord>> Read(std::uintptr_t handle, unsigned count) const override {
        // Zero points count as unreadable, so a returned list is never empty.
        if (count == 0)
            return std::nullopt;
        std::vector<TOUCHINPUT> inputs(count);
        if (!GetTouchInputInfo(reinterpret_cast<HTOUCHINPUT>(handle), count, inputs.data(),
                               sizeof(TOUCHINPUT)))
            return std::nullopt;
        std::vector<TouchRecord> records;
        records.reserve(count);
        for (const TOUCHINPUT& input : inputs)
            records.push_back({input.dwID, input.dwFlags});
        return records;
    }
    void Close(std::uintptr_t handle) override {
        CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(handle));
    }
};

#else

class SystemRecords final : public TouchRecords {
public:
    std::optional<std::vector<TouchRecord>> Read(std::uintptr_t, unsigned) const override {
        return std::nullopt;
    }
    void Close(std::uintptr_t) override {}
};

#endif

} // namespace

std::unique_ptr<TouchRecords> SystemTouchRecords() {
    return std::make_unique<SystemRecords>();
}
