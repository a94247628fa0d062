#pragma once
// The state file of the simulated register. Saving is atomic: the new state goes to a temporary file
// that is flushed to the disk and then renamed over the old one (a file made new beside it under a name
// drawn at random, never one that already exists nor a link, so nothing planted there is written to), so an
// interrupted write or a full disk leaves the previous state whole. A file is never overwritten with a state
// that was not read from it: content that cannot be understood is moved aside under a new name and reported;
// a file that cannot be opened, or that a newer kktreg wrote, stays as it is and nothing is saved over it.

#include "emulator/DeviceState.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Far above the largest state the register can make (every list at its bound, every text at its longest:
// some 35 KB); a larger file is taken for a damaged one and never read whole.
inline constexpr size_t kMaxStateFileBytes = size_t{1} << 20;

class StateFile {
public:
    // Writes the bytes to the open file; false when not all of them could be written. Tests replace it
    // to interrupt a write.
    using WriteBytes = std::function<bool(std::FILE* file, std::string_view bytes)>;

    // The part after ".tmp-" of a temporary file's name, drawn anew for each try; tests choose it to
    // meet a name that is already taken.
    using TemporarySuffix = std::function<std::string()>;

    explicit StateFile(std::filesystem::path path, WriteBytes writeBytes = {},
                       TemporarySuffix temporarySuffix = {});

    struct Loaded {
        std::optional<DeviceState> state; // nothing when there was no usable file
        std::u16string notice;            // what the user must be told about the file, if anything
    };
    // localOffset: the computer's distance from UTC, the clock offset of a file that has none yet.
    Loaded Load(int64_t localOffset = 0);

    // False with the reason when the state could not be stored; the file on disk is then unchanged.
    bool Save(const DeviceState& state, std::u16string& reason);

    // The last load found a file it could not open (no access, in use, not a file): it is worth reading
    // again before the next use.
    bool Unopened() const { return FCondition == Condition::Unopened; }

    const std::filesystem::path& Path() const { return FPath; }

private:
    enum class Condition {
        Usable,
        Unopened,       // the file could not be opened or read; FReason says why
        DamagedInPlace, // damaged, and it could not be moved aside: saving would destroy it
        WrittenByNewer, // of a later format: this version shows it and changes nothing
    };

    std::u16string MoveAside(const std::u16string& damage);
    Loaded LoadLaterFormat(const nlohmann::json& json, int format);
    // A new temporary file, open for writing, and its name; nothing and the reason when none was made.
    std::FILE* CreateTemporary(std::filesystem::path& temporary, std::u16string& reason);
    // Writes, flushes and closes the file.
    bool WriteTemporary(std::FILE* file, const std::filesystem::path& temporary, std::string_view bytes,
                        std::u16string& reason);
    // Why nothing may be saved now, or empty; a damaged file that is gone no longer stops saving.
    std::u16string SaveRefusal();

    std::filesystem::path FPath;
    WriteBytes FWriteBytes;
    TemporarySuffix FTemporarySuffix;
    Condition FCondition = Condition::Usable;
    std::u16string FReason;
};
