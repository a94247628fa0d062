#pragma once
// Root opens every file whatever its mode bits, so a test of a file the user may not read would test
// nothing when the tests run as root, as they do in CI. While an object of this class lives, the process
// acts as the unprivileged user 65534 ("nobody"), in a folder handed to that user first. Root keeps its
// saved user id meanwhile, so it becomes root again when the object goes.

#include <filesystem>
#include <string>

#include <sys/types.h>

class UnprivilegedUser {
public:
    // Hands the folder and everything in it to the unprivileged user, then acts as that user. When the
    // system refuses either (no right to, in a container that maps no such user), nothing changes:
    // Active() is false and Error() says why.
    explicit UnprivilegedUser(const std::filesystem::path& folder);
    ~UnprivilegedUser();
    UnprivilegedUser(const UnprivilegedUser&) = delete;
    UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

    bool Active() const { return FActive; }
    const std::string& Error() const { return FError; }

private:
    bool HandOver(const std::filesystem::path& path);

    uid_t FUser;
    gid_t FGroup;
    bool FActive = false;
    std::string FError;
};
