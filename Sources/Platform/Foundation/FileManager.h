#pragma once

// The file manager, as far as the system asks it: the user's home folder, the Mac's
// folders and the names the Finder shows for files.
//
// The home folder is always a real folder, but never this machine's home: a test's own
// temporary folder (Controls/Home.h), the demo's, or else a temporary folder made on
// first use and removed when the process ends. Every other folder is the simulated
// Mac's (Controls/Desktop.h: addFolder, addFile, alias, and the applications' bundles),
// so no call shows this machine's own folders; under the home folder the real files
// are listed after the simulated ones, and what the system writes there stays real.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Error.h"

namespace corvalen {

class FileManager {
public:
    static FileManager& defaultManager();

    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // Any thread.
    std::filesystem::path homeDirectoryForCurrentUser() const;
    // The name the Finder shows for the file: an application's localized name, else the
    // file's name, extension included ("Mail.app").
    std::string displayName(const std::string& path) const;

    // A folder's entries, hidden ones included, in the order the folder lists them; none
    // (and the failure in `error`) when it is no folder.
    std::optional<std::vector<std::string>> contentsOfDirectory(const std::string& path,
                                                                NSError* error = nullptr) const;
    // Whether anything is there, aliases followed.
    bool fileExists(const std::string& path) const;
    // Whether the item is a folder (an alias is none, even of a folder); false when missing.
    bool isDirectory(const std::string& path) const;
    // Moves the item; the failure when it stays.
    std::optional<NSError> moveItem(const std::string& from, const std::string& to) const;

private:
    FileManager() = default;
};

// The home folder's path (FileManager::homeDirectoryForCurrentUser).
std::string NSHomeDirectory();

// The path of a file URL text, as a URL's path gives it ("file:///Applications/Mail.app/"
// gives "/Applications/Mail.app"); percent escapes are decoded. Empty for any other text.
std::string pathOfFileURL(std::string_view url);
// The file URL text of a path, a folder's with a trailing "/"; bytes that a URL path
// can't hold are percent-escaped.
std::string fileURLWithPath(std::string_view path, bool isDirectory);
// The path with the aliases on its way followed, as far as they lead.
std::string resolvingSymlinksInPath(const std::string& path);

}  // namespace corvalen
