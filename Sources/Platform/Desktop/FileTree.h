#pragma once

// The simulated Mac's folders: what tests put there (folders, files, aliases, the
// bundles of installed and running applications), listed in the order added, so that
// no call ever shows this machine's own folders. Part of the desktop's state;
// application code reaches it through Foundation/FileManager.h.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen::desktop {

class FileTree {
public:
    enum class Kind { folder, file, alias };

    struct Entry {
        Kind kind = Kind::folder;
        std::string target = {};              // an alias's
        std::vector<std::string> names = {};  // a folder's entries, in the order added
    };

    // An absolute path without "//", "." or a trailing "/"; none for a relative one.
    static std::optional<std::string> normalized(std::string_view path);

    // Adds the entry and the folders above it that are missing; false when a file or an
    // alias stands where a folder must go. An entry already there stays as it is.
    bool add(std::string_view path, Kind kind, std::string_view aliasTarget = {});

    // The path with every alias on the way followed, the last component's too when
    // `followLast`; none when something on the way is missing, or aliases go round.
    std::optional<std::string> resolve(std::string_view path, bool followLast = true) const;
    // The same as far as the entries go, the missing rest kept as it is; the path itself
    // when aliases go round.
    std::string resolveAsFarAsPossible(std::string_view path) const;
    const Entry* find(std::string_view path, bool followLast = true) const;
    // A folder's entries; none for anything else.
    std::optional<std::vector<std::string>> list(std::string_view path) const;

private:
    std::optional<std::string> walk(std::string_view path, bool followLast, bool keepMissing) const;

    std::map<std::string, Entry, std::less<>> entries_{{"/", Entry{}}};
};

// "/Applications/Mail.app" and "Mail" give "/Applications/Mail.app/Mail".
std::string joinedPath(std::string_view folder, std::string_view name);

}  // namespace corvalen::desktop
