#include "Platform/Foundation/FileManager.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/HomeFolder.h"
#include "Platform/Foundation/Installed.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

namespace {

const Logger& fileLog() {
    static const Logger log(mainBundleIdentifier(), "files");
    return log;
}

// A new folder of its own under the system's temporary folder.
std::filesystem::path madeTemporaryFolder() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "corvalen-home-XXXXXX").string();
    if (mkdtemp(pattern.data())) return pattern;
    // Without a folder of its own it still answers a real folder, never the user's home.
    fileLog().error("cannot make a home folder under %{public}s", base.string());
    return base;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

HomeFolder::~HomeFolder() {
    if (!temporary) return;
    std::error_code ignored;
    std::filesystem::remove_all(*temporary, ignored);
}

std::filesystem::path HomeFolder::folder() {
    std::lock_guard lock(mutex);
    if (chosen) return *chosen;
    if (!temporary) temporary = madeTemporaryFolder();
    return *temporary;
}

void HomeFolder::choose(std::filesystem::path folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) fileLog().error("cannot make the home folder %{public}s: %{public}s", folder.string(), error.message());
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
    std::filesystem::path file(path);
    if (!file.has_filename()) file = file.parent_path();
    return file.filename().string();
}

std::string pathOfFileURL(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (!url.starts_with(scheme)) return {};
    url.remove_prefix(scheme.size());
    if (url.size() > 1 && url.ends_with('/')) url.remove_suffix(1);
    std::string path;
    for (size_t i = 0; i < url.size(); ++i) {
        if (url[i] == '%' && i + 2 < url.size() && hexValue(url[i + 1]) >= 0 && hexValue(url[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2]));
            i += 2;
        } else {
            path += url[i];
        }
    }
    return path;
}

}  // namespace corvalen
