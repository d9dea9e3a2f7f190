#pragma once

// The folder the file manager answers as the user's home (Foundation/FileManager.h):
// one a test or the demo chose, else a temporary folder of its own, made on first use
// and removed with the state. Application code never includes this header; the
// installed state comes from InstalledState<HomeFolder> (Controls/Home.h installs one).

#include <filesystem>
#include <mutex>
#include <optional>

namespace corvalen {

class HomeFolder {
public:
    HomeFolder() = default;
    ~HomeFolder();
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;

    std::filesystem::path folder();
    // Made when missing, and kept afterwards.
    void choose(std::filesystem::path folder);

private:
    std::mutex mutex;
    std::optional<std::filesystem::path> chosen;
    std::optional<std::filesystem::path> temporary;
};

}  // namespace corvalen
