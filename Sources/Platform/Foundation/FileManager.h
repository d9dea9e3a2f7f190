#pragma once

// The file manager, as far as the system asks it: the user's home folder and the names
// the Finder shows for files. The home folder is always a real folder, but never this
// machine's home: a test's own temporary folder (Controls/Home.h), the demo's, or else
// a temporary folder made on first use and removed when the process ends.

#include <filesystem>
#include <string>
#include <string_view>

namespace corvalen {

class FileManager {
public:
    static FileManager& defaultManager();

    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;

    // Any thread.
    std::filesystem::path homeDirectoryForCurrentUser() const;
    // The file's name as the Finder shows it, extension included ("Mail.app").
    std::string displayName(const std::string& path) const;

private:
    FileManager() = default;
};

// The path of a file URL text, as a URL's path gives it ("file:///Applications/Mail.app/"
// gives "/Applications/Mail.app"); percent escapes are decoded. Empty for any other text.
std::string pathOfFileURL(std::string_view url);

}  // namespace corvalen
