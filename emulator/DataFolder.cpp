/*
 * Picks the per-user folder for stored state from environment variables, taking the first that
 * holds an absolute path; it does not create the folder.
 */
#include "emulator/DataFolder.h"

#include "platform/runtime/Exception.h"

#include <cstdlib>

namespace {

constexpr char kProgramFolder[] = "kktreg";

#if defined(_WIN32)
// Reads the wide environment so that a user name outside the ANSI code page survives in the path.
std::filesystem::path EnvironmentPath(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}
#else
std::filesystem::path EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable becomes an empty path, which is not absolute, so the caller's one test
    // rejects unset, empty and relative values alike.
    return value ? std::filesystem::path(value) : std::filesystem::path();
}
#endif

} // namespace

std::filesystem::path DefaultDataFolder() {
#if defined(_WIN32)
    const std::filesystem::path base = EnvironmentPath(L"LOCALAPPDATA");
    if (base.is_absolute())
        return base / kProgramFolder;
#else
    const std::filesystem::path xdg = EnvironmentPath("XDG_DATA_HOME");
    if (xdg.is_absolute())
        return xdg / kProgramFolder;
    const std::filesystem::path home = EnvironmentPath("HOME");
    if (home.is_absolute())
        return home / ".local" / "share" / kProgramFolder;
#endif
    throw EOleException(u"Симулятор ККТ: не найдена папка данных пользователя для хранения состояния");
}
