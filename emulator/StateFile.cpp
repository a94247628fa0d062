#include "emulator/StateFile.h"

#include "emulator/StateCheck.h"
#include "emulator/StateJson.h"
#include "emulator/SystemErrorText.h"

#include "platform/runtime/SysUtils.h"
#include "platform/runtime/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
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

bool WriteAll(std::FILE* file, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// A file of this name is made new, or nothing is opened: whatever already stands at the name (a file, a
// link planted there, a folder) is left as it is and the caller tries another name.
enum class Creation { Created, NameTaken, Failed };

Creation CreateNew(const std::filesystem::path& path, std::FILE*& file) {
#if defined(_WIN32)
    // CREATE_NEW fails on any existing name, a link included, and never opens what it points to.
    HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ? Creation::NameTaken
                                                                         : Creation::Failed;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return Creation::Failed;
    }
    file = _fdopen(descriptor, "wb");
    if (!file)
        _close(descriptor);
#else
    // O_EXCL makes a name that exists, a dangling link included, an error; O_NOFOLLOW says the same of a
    // link for systems that would follow one anyway.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return errno == EEXIST || errno == ELOOP ? Creation::NameTaken : Creation::Failed;
    file = ::fdopen(descriptor, "wb");
    if (!file) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
    }
#endif
    return file ? Creation::Created : Creation::Failed;
}

// Eight letters and digits drawn at random: another program cannot guess the name in advance.
std::string RandomSuffix() {
    static constexpr char kSymbols[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device source;
    std::uniform_int_distribution<size_t> pick(0, sizeof kSymbols - 2);
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += kSymbols[pick(source)];
    return suffix;
}

// Names are drawn until one is free; so many taken in a row is no chance but a folder being played with.
constexpr int kTemporaryNameTries = 100;

// Data and metadata on the disk before the rename makes them the state.
bool FlushToDisk(std::FILE* file) {
    // fflush hands the C library's buffer to the system, and the call after it sends the system's
    // copy to the disk; without the first step the second would miss buffered bytes.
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
    // Without the replace flag the move fails when the target exists, which is the usual case
    // here; rename on POSIX replaces it by itself.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

// The rename itself is an entry of the folder; without this a power cut may bring the old file back.
void FlushFolder([[maybe_unused]] const std::filesystem::path& folder) {
#if !defined(_WIN32)
    // A failure to open or flush the folder is passed over: the rename has already taken place,
    // and Save still reports success.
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
        // exists also returns false when the look-up fails, so a name counts as free only if no
        // error was set.
        if (!std::filesystem::exists(candidate, error) && !error)
            return candidate;
    }
    return std::nullopt;
}

// The whole file as bytes; Missing when there is none, Failed with the system's reason when it cannot be
// opened or read, which says nothing about its content.
enum class ReadResult { Read, Missing, Failed };

#if defined(_WIN32)
ReadResult ReadWhole(const std::filesystem::path& path, std::string& bytes, std::u16string& reason) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)
            return ReadResult::Missing;
        reason = SystemErrorText(static_cast<SystemErrorCode>(code));
        return ReadResult::Failed;
    }
    char buffer[65536];
    DWORD got = 0;
    bool ok = true;
    // One byte past the cap is enough to know the file is too large; the rest is never read.
    while (bytes.size() <= kMaxStateFileBytes &&
           (ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr) != 0) && got > 0)
        bytes.append(buffer, got);
    if (!ok)
        reason = LastSystemErrorText();
    CloseHandle(file);
    return ok ? ReadResult::Read : ReadResult::Failed;
}
#else
ReadResult ReadWhole(const std::filesystem::path& path, std::string& bytes, std::u16string& reason) {
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        if (errno == ENOENT)
            return ReadResult::Missing;
        reason = LastSystemErrorText();
        return ReadResult::Failed;
    }
    char buffer[65536];
    // One byte past the cap is enough to know the file is too large; the rest is never read.
    while (bytes.size() <= kMaxStateFileBytes) {
        const ssize_t got = ::read(file, buffer, sizeof buffer);
        if (got > 0) {
            bytes.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            // A folder in the file's place opens, and fails only here.
            reason = LastSystemErrorText();
            ::close(file);
            return ReadResult::Failed;
        }
    }
    ::close(file);
    return ReadResult::Read;
}
#endif

} // namespace

StateFile::StateFile(std::filesystem::path path, WriteBytes writeBytes, TemporarySuffix temporarySuffix)
    : FPath(std::move(path)), FWriteBytes(writeBytes ? std::move(writeBytes) : WriteBytes(WriteAll)),
      FTemporarySuffix(temporarySuffix ? std::move(temporarySuffix) : TemporarySuffix(RandomSuffix)) {}

StateFile::Loaded StateFile::Load(int64_t localOffset) {
    FCondition = Condition::Usable;
    FReason.clear();
    const std::u16string head = u"Файл состояния симулятора ККТ не прочитан: " + Text(FPath) + u".";
    std::string bytes;
    std::u16string reason;
    switch (ReadWhole(FPath, bytes, reason)) {
    case ReadResult::Missing:
        return {};
    case ReadResult::Failed:
        // In use by another program, no access, not a file: the content may be sound, so the file keeps
        // its place and is read again at the next use; until then nothing is saved over it.
        FCondition = Condition::Unopened;
        FReason = u"файл состояния " + Text(FPath) + u" не открывается: " + reason;
        return {std::nullopt,
                head +
                    u" Файл не открывается и остается на месте. Пока он не открывается, симулятор ККТ "
                    u"показывает заводское состояние и отменяет каждое изменение (ошибка 4); при каждом "
                    u"обращении к ККТ файл читается снова.\n\nПодробности: " +
                    reason + u"."};
    case ReadResult::Read:
        break;
    }
    if (bytes.size() > kMaxStateFileBytes)
        return {std::nullopt, MoveAside(u"файл больше " + IntToStr(static_cast<int64_t>(kMaxStateFileBytes)) +
                                        u" байт, такого состояния у ККТ не бывает")};
    nlohmann::json json;
    int format = 0;
    try {
        json = ParseStateText(bytes);
        format = StateFormatOf(json);
    } catch (const StateReadError& e) {
        return {std::nullopt, MoveAside(u"содержимое повреждено: " + FromUtf8(e.what()))};
    } catch (const std::exception&) {
        // The reader raises nothing else; should it, the library's English text is not for the user.
        return {std::nullopt, MoveAside(u"содержимое повреждено и не прочитано")};
    }
    if (format > kStateFormat)
        return LoadLaterFormat(json, format);
    DeviceState state;
    try {
        state = StateFromJson(json, localOffset);
    } catch (const StateReadError& e) {
        return {std::nullopt, MoveAside(u"содержимое повреждено: " + FromUtf8(e.what()))};
    } catch (const std::exception&) {
        return {std::nullopt, MoveAside(u"содержимое повреждено и не прочитано")};
    }
    if (std::u16string problem = StateProblem(state); !problem.empty())
        return {std::nullopt, MoveAside(u"недопустимое состояние: " + problem)};
    return {std::move(state), {}};
}

StateFile::Loaded StateFile::LoadLaterFormat(const nlohmann::json& json, int format) {
    // A newer kktreg wrote it and knows what it holds: moving it aside or writing over it would give that
    // kktreg a blank register. This one shows what it understands of it and changes nothing.
    FCondition = Condition::WrittenByNewer;
    FReason = u"файл состояния " + Text(FPath) + u" записан более новой версией kktreg (формат " +
              IntToStr(format) + u"), эта версия его не меняет";
    std::optional<DeviceState> state;
    try {
        state = StateFromLaterJson(json);
        // Unlike in Load, an unsound state here is only dropped; the file is not moved aside, and
        // the caller still gets the notice.
        if (!StateProblem(*state).empty())
            state.reset();
    } catch (const std::exception&) {
        state.reset();
    }
    // Moving from an optional leaves it engaged, so the test of state further down in the notice
    // still tells whether a state was read.
    return {std::move(state),
            u"Файл состояния симулятора ККТ " + Text(FPath) +
                u" записан более новой версией kktreg (формат " + IntToStr(format) +
                u", эта версия знает форматы до " + IntToStr(kStateFormat) +
                u"). Файл остается как есть: симулятор ККТ открыт только для чтения и отменяет каждое "
                u"изменение (ошибка 4)." +
                (state ? u"" : u" Прочитать состояние из файла эта версия не может и показывает заводское.") +
                u" Чтобы работать с этой ККТ, запустите версию kktreg, которая записала файл."};
}

std::u16string StateFile::MoveAside(const std::u16string& damage) {
    const std::u16string head = u"Файл состояния симулятора ККТ не прочитан: " + Text(FPath) + u".";
    const std::u16string detail = u"\n\nПодробности: " + damage + u".";
    const std::optional<std::filesystem::path> aside = FreeAsideName(FPath);
    std::error_code error;
    // If no free name was found, no rename is tried and error stays clear, which is why the next
    // test looks at both.
    if (aside)
        std::filesystem::rename(FPath, *aside, error);
    if (!aside || error) {
        FCondition = Condition::DamagedInPlace;
        FReason = u"поврежденный файл состояния " + Text(FPath) + u" не убран";
        const std::u16string why = aside ? FromUtf8(error.message()) : u"нет свободного имени";
        return head + u" Сохранить его под другим именем не удалось (" + why +
               u"), поэтому состояние не будет сохраняться, пока файл не убран. Симулятор ККТ работает с "
               u"заводского состояния: регистрации, смен и настроек ОФД в нем нет." +
               detail;
    }
    // FCondition is still Usable from the start of Load, so the next Save writes a new file under
    // the original name.
    return head + u" Файл сохранен под именем " + Text(*aside) +
           u". Симулятор ККТ начинает работу с заводского состояния: регистрации, смен и настроек ОФД в нем "
           u"нет." +
           detail;
}

std::FILE* StateFile::CreateTemporary(std::filesystem::path& temporary, std::u16string& reason) {
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        temporary = FPath;
        temporary += ".tmp-" + FTemporarySuffix();
        std::FILE* file = nullptr;
        switch (CreateNew(temporary, file)) {
        case Creation::Created:
            return file;
        case Creation::NameTaken:
            continue;
        case Creation::Failed:
            reason = u"не удалось создать " + Text(temporary) + u": " + LastSystemErrorText();
            return nullptr;
        }
    }
    reason = u"не удалось создать временный файл рядом с " + Text(FPath) + u": " +
             IntToStr(kTemporaryNameTries) + u" имен подряд уже заняты";
    return nullptr;
}

bool StateFile::WriteTemporary(std::FILE* file, const std::filesystem::path& temporary,
                               std::string_view bytes, std::u16string& reason) {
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

std::u16string StateFile::SaveRefusal() {
    if (FCondition == Condition::DamagedInPlace) {
        // The user was asked to remove the damaged file: once it is gone, the state may be saved again.
        std::error_code error;
        // symlink_status does not follow links, so a dangling link still counts as present. A
        // failed look-up gives a type other than not_found, and the refusal stands.
        const auto status = std::filesystem::symlink_status(FPath, error);
        if (status.type() == std::filesystem::file_type::not_found)
            FCondition = Condition::Usable;
    }
    // The other two refusals are not lifted here; they last until Load runs again.
    return FCondition == Condition::Usable ? std::u16string() : FReason;
}

bool StateFile::Save(const DeviceState& state, std::u16string& reason) {
    if (std::u16string refusal = SaveRefusal(); !refusal.empty()) {
        reason = refusal;
        return false;
    }
    std::filesystem::path temporary;
    std::FILE* file = CreateTemporary(temporary, reason);
    if (!file)
        return false;
    bool saved = WriteTemporary(file, temporary, StateToJson(state).dump(2) + "\n", reason);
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
