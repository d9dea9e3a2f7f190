#include "CorvalenWM/PrivateFolder.h"

#include <cerrno>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace corvalen::PrivateFolder {

namespace {

constexpr mode_t privateMode = 0700;

std::error_code lastError() { return {errno, std::generic_category()}; }

// Creates one folder; one that appeared meanwhile is fine and keeps its mode.
std::error_code makeOne(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), privateMode) != 0) return errno == EEXIST ? std::error_code{} : lastError();
    // The creation mode passed through the umask; the folder must be exactly private.
    if (::chmod(folder.c_str(), privateMode) != 0) return lastError();
    return {};
}

}  // namespace

std::error_code make(const std::filesystem::path& folder) {
    std::filesystem::path target = folder.empty() ? "." : folder.lexically_normal();
    if (!target.has_filename()) target = target.parent_path();
    std::error_code ignored;
    if (std::filesystem::exists(target, ignored)) return {};

    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path each = target; !each.empty() && !std::filesystem::exists(each, ignored);
         each = each.parent_path()) {
        missing.push_back(each);
        if (each == each.parent_path()) break;
    }
    for (auto each = missing.rbegin(); each != missing.rend(); ++each)
        if (std::error_code error = makeOne(*each)) return error;

    // Not every file system keeps extended attributes; the folder is private all the same.
    const char marked = '1';
    (void)::setxattr(target.c_str(), excludedFromBackupAttribute, &marked, 1, 0);
    return {};
}

}  // namespace corvalen::PrivateFolder
