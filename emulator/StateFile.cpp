#include "emulator/StateFile.h"

#include "emulator/StateCheck.h"
#include "emulator/StateJson.h"

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::u16string Text(const std::filesystem::path& path) {
    return path.u16string();
}

std::u16string ErrnoText() {
    return FromUtf8(std::strerror(errno));
}

// The reason the last system call failed: errno for the C library, the thread's last error for Win32.
std::u16string LastSystemErrorText() {
#if defined(_WIN32)
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::u16string text(buffer, buffer + length);
    LocalFree(buffer);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' '))
        text.pop_back();
    return text.empty() ? u"код ошибки " + IntToStr(static_cast<int32_t>(code)) : text;
#else
    return ErrnoText();
#endif
}

bool WriteAll(std::FILE* file, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

std::FILE* OpenForWriting(const std::filesystem::path& path) {
#if defined(_WIN32)
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// Data and metadata on the disk before the rename makes them the state.
bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0)
        return false;
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(fileno(file)) == 0;
#endif
}

bool ReplaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(_WIN32)
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// The rename itself is an entry of the folder; without this a power cut may bring the old file back.
void FlushFolder([[maybe_unused]] const std::filesystem::path& folder) {
#if !defined(_WIN32)
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
#endif
}

// A name next to the state file that is not taken yet: emulator-state.damaged-1.json, -2, ... A folder
// that already holds this many damaged files, or cannot be looked into, gets no further one.
constexpr int kMaxDamagedFiles = 1000;

std::optional<std::filesystem::path> FreeAsideName(const std::filesystem::path& path) {
    for (int n = 1; n <= kMaxDamagedFiles; ++n) {
        std::filesystem::path candidate = path;
        candidate.replace_filename(path.stem().string() + ".damaged-" + std::to_string(n) +
                                   path.extension().string());
        std::error_code error;
        if (!std::filesystem::exists(candidate, error) && !error)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

StateFile::StateFile(std::filesystem::path path, WriteBytes writeBytes)
    : FPath(std::move(path)), FWriteBytes(writeBytes ? std::move(writeBytes) : WriteBytes(WriteAll)) {}

StateFile::Loaded StateFile::Load(int64_t localOffset) {
    std::error_code error;
    if (!std::filesystem::exists(FPath, error) && !error)
        return {};
    std::ostringstream bytes;
    bool read = false;
    {
        // Closed before a damaged file is moved aside: Windows renames no file that is open.
        std::ifstream in(FPath, std::ios::binary);
        // An empty file copies nothing, which the stream calls a failure; only a file that cannot be
        // opened or read as a whole is unreadable, and an empty one is damaged like any other.
        const bool regular = std::filesystem::is_regular_file(FPath, error);
        const bool empty = regular && std::filesystem::file_size(FPath, error) == 0;
        if (regular && in)
            bytes << in.rdbuf();
        read = regular && in && !in.bad() && (!bytes.fail() || empty);
    }
    if (!read)
        return {std::nullopt, MoveAside(u"файл не читается")};
    DeviceState state;
    try {
        state = StateFromJson(nlohmann::json::parse(bytes.str()), localOffset);
    } catch (const std::exception& e) {
        return {std::nullopt, MoveAside(u"содержимое повреждено: " + FromUtf8(e.what()))};
    }
    if (std::u16string problem = StateProblem(state); !problem.empty())
        return {std::nullopt, MoveAside(u"недопустимое состояние: " + problem)};
    return {std::move(state), {}};
}

std::u16string StateFile::MoveAside(const std::u16string& damage) {
    const std::u16string head = u"Файл состояния симулятора ККТ не прочитан: " + Text(FPath) + u".";
    const std::u16string detail = u"\n\nПодробности: " + damage + u".";
    const std::optional<std::filesystem::path> aside = FreeAsideName(FPath);
    std::error_code error;
    if (aside)
        std::filesystem::rename(FPath, *aside, error);
    if (!aside || error) {
        FKeepOff = true;
        const std::u16string why = aside ? FromUtf8(error.message()) : u"нет свободного имени";
        return head + u" Сохранить его под другим именем не удалось (" + why +
               u"), поэтому состояние не будет сохраняться, пока файл не убран. Симулятор ККТ работает с "
               u"заводского состояния: регистрации, смен и настроек ОФД в нем нет." +
               detail;
    }
    return head + u" Файл сохранен под именем " + Text(*aside) +
           u". Симулятор ККТ начинает работу с заводского состояния: регистрации, смен и настроек ОФД в нем "
           u"нет." +
           detail;
}

bool StateFile::WriteTemporary(const std::filesystem::path& temporary, std::string_view bytes,
                               std::u16string& reason) {
    std::FILE* file = OpenForWriting(temporary);
    if (!file) {
        reason = u"не удалось создать " + Text(temporary) + u": " + ErrnoText();
        return false;
    }
    if (!FWriteBytes(file, bytes)) {
        reason = u"запись в " + Text(temporary) + u" прервана: " + ErrnoText();
        std::fclose(file);
        return false;
    }
    const bool flushed = FlushToDisk(file);
    if (std::fclose(file) != 0 || !flushed) {
        reason = u"не удалось записать " + Text(temporary) + u" на диск: " + ErrnoText();
        return false;
    }
    return true;
}

bool StateFile::Save(const DeviceState& state, std::u16string& reason) {
    if (FKeepOff) {
        reason = u"поврежденный файл состояния " + Text(FPath) + u" не убран";
        return false;
    }
    std::filesystem::path temporary = FPath;
    temporary += ".tmp";
    bool saved = WriteTemporary(temporary, StateToJson(state).dump(2) + "\n", reason);
    if (saved && !ReplaceFile(temporary, FPath)) {
        reason = u"не удалось заменить " + Text(FPath) + u": " + LastSystemErrorText();
        saved = false;
    }
    if (!saved) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    FlushFolder(FPath.parent_path());
    return true;
}
