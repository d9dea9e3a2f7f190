/*
 * Answers file questions about a simulated Mac file tree, held in the locked desktop state, merged
 * with one real folder on disk: the home folder. A path reaches the disk only when underHome()
 * resolves it inside that folder. HomeFolder supplies that folder: one chosen with choose(), or
 * else a temporary one made on first use and removed with the HomeFolder. Failures come back as
 * NSError values in NSCocoaErrorDomain. File URLs and paths are converted by percent-encoding and
 * decoding.
 */
#include "Platform/Foundation/FileManager.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <system_error>

#include "Platform/Desktop/DesktopState.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/HomeFolder.h"
#include "Platform/Foundation/Installed.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

namespace {

const Logger& fileLog() {
    // Built once, on first use.
    static const Logger log(mainBundleIdentifier(), "files");
    return log;
}

// A new folder of its own under the system's temporary folder.
std::filesystem::path madeTemporaryFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "corvalen-home-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern then names the folder it made.
    if (mkdtemp(pattern.data())) return pattern;
    // Without a folder of its own it still answers a real folder, never the user's home.
    fileLog().error("cannot make a home folder under %{public}s", base.string());
    return base;
}

using desktop::FileTree;

std::string nameOf(const std::string& path) {
    const std::string normal = FileTree::normalized(path).value_or(path);
    // "/a/b.txt" gives "b.txt"; the root stays "/". A path the tree cannot normalize is used as
    // given.
    return normal == "/" ? normal : normal.substr(normal.find_last_of('/') + 1);
}

std::string parentName(const std::string& path) {
    const std::string normal = FileTree::normalized(path).value_or(path);
    const auto slash = normal.find_last_of('/');
    // "/a/b/c" gives "b"; "/a" and a path with no slash give "/".
    return slash == 0 || slash == std::string::npos ? "/" : nameOf(normal.substr(0, slash));
}

// The real path behind a path under the home folder, the only real folder there is.
std::optional<std::filesystem::path> underHome(const std::string& path) {
    // Only links in the simulated tree are resolved here, before the prefix test.
    auto normal = FileTree::normalized(resolvingSymlinksInPath(path));
    if (!normal) return std::nullopt;
    std::error_code ignored;
    const std::string home =
        std::filesystem::absolute(FileManager::defaultManager().homeDirectoryForCurrentUser(), ignored)
            .lexically_normal()
            .string();
    // The trailing slash is dropped, except from "/" itself, so that the test below can add one.
    const std::string root = home.ends_with('/') && home.size() > 1 ? home.substr(0, home.size() - 1) : home;
    // The added "/" keeps a sibling such as "/home/ann2" from counting as inside "/home/ann".
    if (*normal != root && !normal->starts_with(root + "/")) return std::nullopt;
    return *normal;
}

std::vector<std::string> realEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The first error ends the listing quietly, keeping the names read so far.
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error))
        names.push_back(entry->path().filename().string());
    std::ranges::sort(names);
    return names;
}

NSError fileError(int64_t code, std::string description) {
    return {"NSCocoaErrorDomain", code, std::move(description)};
}

std::string quoted(const std::string& name) { return "\u201c" + name + "\u201d"; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

HomeFolder::~HomeFolder() {
    // Only a temporary folder is removed; a chosen one stays.
    if (!temporary) return;
    std::error_code ignored;
    std::filesystem::remove_all(*temporary, ignored);
}

std::filesystem::path HomeFolder::folder() {
    std::lock_guard lock(mutex);
    // A chosen folder wins even after a temporary one was made; the temporary one then lingers
    // until destruction.
    if (chosen) return *chosen;
    if (!temporary) temporary = madeTemporaryFolder();
    return *temporary;
}

void HomeFolder::choose(std::filesystem::path folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // A folder that cannot be made is still chosen; later file calls fail against it.
    if (error)
        fileLog().error("cannot make the home folder %{public}s: %{public}s", folder.string(),
                        error.message());
    std::lock_guard lock(mutex);
    chosen = std::move(folder);
}

FileManager& FileManager::defaultManager() {
    static FileManager manager;
    return manager;
}

std::filesystem::path FileManager::homeDirectoryForCurrentUser() const {
    return InstalledState<HomeFolder>::current()->folder();
}

std::string FileManager::displayName(const std::string& path) const {
    {
        desktop::Locked locked;
        const AppSpec* app = locked->bundleAt(path);
        // A bundle's localized name wins over the last path component.
        if (app && app->localizedName) return *app->localizedName;
    }
    return nameOf(path);
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectory(const std::string& path,
                                                                         NSError* error) const {
    std::optional<std::vector<std::string>> names;
    bool present;
    {
        desktop::Locked locked;
        names = locked->files.tree.list(path);
        // Both answers come from one hold of the lock, which is released before any disk access.
        present = locked->files.tree.find(path) != nullptr;
    }
    std::error_code ignored;
    if (auto real = underHome(path); real && std::filesystem::is_directory(*real, ignored)) {
        if (!names) names.emplace();
        for (std::string& name : realEntries(*real))
            if (std::ranges::find(*names, name) == names->end()) names->push_back(std::move(name));
    }
    // Code 256 when the path exists in the tree but cannot be listed, such as a file; 260 when it
    // is absent.
    if (!names && error)
        *error = present ? fileError(256, "The file " + quoted(nameOf(path)) + " couldn\u2019t be opened.")
                         : fileError(260, "The folder " + quoted(nameOf(path)) + " doesn\u2019t exist.");
    return names;
}

bool FileManager::fileExists(const std::string& path) const {
    // The simulated tree is asked first; the disk only for paths under home.
    if (desktop::Locked()->files.tree.find(path)) return true;
    std::error_code ignored;
    auto real = underHome(path);
    return real && std::filesystem::exists(*real, ignored);
}

bool FileManager::isDirectory(const std::string& path) const {
    {
        desktop::Locked locked;
        if (const FileTree::Entry* entry = locked->files.tree.find(path, false))
            return entry->kind == FileTree::Kind::folder;
    }
    std::error_code ignored;
    auto real = underHome(path);
    // symlink_status does not follow links, so a link to a folder answers false.
    return real && std::filesystem::is_directory(std::filesystem::symlink_status(*real, ignored));
}

// Only the home folder is real and can change; the simulated Mac's folders belong to the
// system and refuse.
std::optional<NSError> FileManager::moveItem(const std::string& from, const std::string& to) const {
    const std::string name = nameOf(from);
    auto refused = [&] {
        return fileError(
            513, quoted(name) + " couldn\u2019t be moved because you don\u2019t have permission to access " +
                     quoted(parentName(to)) + ".");
    };
    // Refused moves are matched on the normalized source path.
    if (desktop::Locked()->files.refusedMoves.contains(FileTree::normalized(from).value_or(from)))
        return refused();
    auto source = underHome(from), destination = underHome(to);
    if (!source || !destination) return refused();
    std::error_code error;
    // symlink_status lets a dangling link count as present, both as source and as destination.
    if (!std::filesystem::exists(std::filesystem::symlink_status(*source, error)))
        return fileError(4, quoted(name) + " couldn\u2019t be moved because it doesn\u2019t exist.");
    // Checked first because rename would otherwise replace an existing file without a word.
    if (std::filesystem::exists(std::filesystem::symlink_status(*destination, error)))
        return fileError(516, quoted(name) + " couldn\u2019t be moved to " + quoted(parentName(to)) +
                                  " because an item with the same name already exists.");
    std::filesystem::rename(*source, *destination, error);
    if (error) return fileError(512, quoted(name) + " couldn\u2019t be moved: " + error.message() + ".");
    return std::nullopt;
}

std::string NSHomeDirectory() { return FileManager::defaultManager().homeDirectoryForCurrentUser().string(); }

std::string pathOfFileURL(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    // Anything but a file URL gives an empty path.
    if (!url.starts_with(scheme)) return {};
    url.remove_prefix(scheme.size());
    if (url.size() > 1 && url.ends_with('/')) url.remove_suffix(1);
    std::string path;
    for (size_t i = 0; i < url.size(); ++i) {
        // Only a "%" followed by two hex digits is decoded, so "%2" or "%zz" stays as written.
        // "a%20b" gives "a b".
        if (url[i] == '%' && i + 2 < url.size() && hexValue(url[i + 1]) >= 0 && hexValue(url[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2]));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return path;
}

std::string fileURLWithPath(std::string_view path, bool isDirectory) {
    constexpr std::string_view kept = "-._~/!$&'()*+,;=:@";
    constexpr char digits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // The ASCII test keeps a locale's isalnum from passing bytes of multibyte characters
        // through unencoded.
        if (std::isalnum(byte) && byte < 0x80) {
            url += c;
        } else if (kept.find(c) != std::string_view::npos) {
            url += c;
        } else {
            // Each byte is encoded as two uppercase hex digits, so a space gives "%20" and "é"
            // gives "%C3%A9".
            url += '%';
            url += digits[byte >> 4];
            url += digits[byte & 0xF];
        }
    }
    if (isDirectory && !url.ends_with('/')) url += '/';
    return url;
}

std::string resolvingSymlinksInPath(const std::string& path) {
    // Only the simulated tree's links are followed; links on the real disk are left as they are.
    return desktop::Locked()->files.tree.resolveAsFarAsPossible(FileTree::normalized(path).value_or(path));
}

}  // namespace corvalen
