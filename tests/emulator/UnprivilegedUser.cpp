/*
 * Gives up root for the object's lifetime: the constructor notes the effective ids, chowns the
 * folder tree, then switches group and user, and the destructor switches back. A step that fails
 * puts its reason in FError and returns before FActive is set, which makes the destructor do
 * nothing.
 */
#include "UnprivilegedUser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string Failure(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

} // namespace

UnprivilegedUser::UnprivilegedUser(const std::filesystem::path& folder)
    : FUser(::geteuid()), FGroup(::getegid()) {
    if (!HandOver(folder))
        return;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        if (!HandOver(entry->path()))
            return;
    // A failed open or step also ends the loop, so only the error code tells it from a finished
    // walk.
    if (error) {
        FError = "folder " + folder.string() + ": " + error.message();
        return;
    }
    // The group first: once the user is no longer root, it may not change its group.
    if (::setegid(kNogroup) != 0) {
        FError = Failure("setegid");
        return;
    }
    if (::seteuid(kNobody) != 0) {
        // Kept before the group is restored, because a failing setegid would overwrite errno.
        FError = Failure("seteuid");
        if (::setegid(FGroup) != 0)
            ADD_FAILURE() << Failure("setegid back");
        return;
    }
    FActive = true;
}

UnprivilegedUser::~UnprivilegedUser() {
    if (!FActive)
        return;
    // The user first: only root may take its group back.
    if (::seteuid(FUser) != 0 || ::setegid(FGroup) != 0)
        ADD_FAILURE() << Failure("back to user " + std::to_string(FUser));
}

bool UnprivilegedUser::HandOver(const std::filesystem::path& path) {
    // lchown changes a symbolic link itself, so a link in the folder doesn't hand over its target.
    if (::lchown(path.c_str(), kNobody, kNogroup) == 0)
        return true;
    FError = Failure("chown " + path.string());
    return false;
}
