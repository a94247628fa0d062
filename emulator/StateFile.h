#pragma once
// The state file of the simulated register. Saving is atomic: the new state goes to a temporary file
// that is flushed to the disk and then renamed over the old one, so an interrupted write or a full
// disk leaves the previous state whole. A file that cannot be read or understood is never overwritten:
// it is moved aside under a new name and reported.

#include "emulator/DeviceState.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class StateFile {
public:
    // Writes the bytes to the open file; false when not all of them could be written. Tests replace it
    // to interrupt a write.
    using WriteBytes = std::function<bool(std::FILE* file, std::string_view bytes)>;

    explicit StateFile(std::filesystem::path path, WriteBytes writeBytes = {});

    struct Loaded {
        std::optional<DeviceState> state; // nothing when there was no usable file
        std::u16string notice;            // what the user must be told about a damaged file, if anything
    };
    // localOffset: the computer's distance from UTC, the clock offset of a file that has none yet.
    Loaded Load(int64_t localOffset = 0);

    // False with the reason when the state could not be stored; the file on disk is then unchanged.
    bool Save(const DeviceState& state, std::u16string& reason);

    const std::filesystem::path& Path() const { return FPath; }

private:
    std::u16string MoveAside(const std::u16string& damage);
    bool WriteTemporary(const std::filesystem::path& temporary, std::string_view bytes,
                        std::u16string& reason);

    std::filesystem::path FPath;
    WriteBytes FWriteBytes;
    // Set when a damaged file could not be moved aside: saving would destroy it, so nothing is saved.
    bool FKeepOff = false;
};
