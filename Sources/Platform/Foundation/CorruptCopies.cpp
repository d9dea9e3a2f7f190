/*
 * Keeps the aside copies of a corrupt file in a folder: the newest lives at "<name>.corrupt.json".
 * makeRoom renames that copy to a name stamped with its modification time, then lists the dated
 * copies oldest first and removes those beyond datedCopiesKept. It records in Room the dated name
 * and every path it removed.
 */
#include "Platform/Foundation/CorruptCopies.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string_view>
#include <tuple>

#include <fmt/format.h>

namespace corvalen::CorruptCopies {

namespace {

namespace fs = std::filesystem;

fs::path datedName(const fs::path& folder, const std::string& name, const fs::path& copy) {
    struct stat info {};
    std::tm local{};
    // When stat or localtime_r fails, the stamp stays all zeros.
    char stamp[32] = "00000000-000000";
    if (::stat(copy.c_str(), &info) == 0 && ::localtime_r(&info.st_mtime, &local))
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path dated = folder / fmt::format("{}.corrupt-{}.json", name, stamp);
    std::error_code ignored;
    // An occupied name, even a dangling link, moves on to numbered names starting at "-2".
    for (int n = 2; fs::exists(fs::symlink_status(dated, ignored)); ++n)
        dated = folder / fmt::format("{}.corrupt-{}-{}.json", name, stamp, n);
    return dated;
}

bool isDigits(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "<prefix>YYYYMMDD-HHMMSS.json", or with "-N" before ".json".
bool isDated(std::string_view file, std::string_view prefix) {
    if (!file.starts_with(prefix) || !file.ends_with(".json")) return false;
    // The 5 is the length of ".json", so stamp is what lies between prefix and extension: exactly
    // 15 characters, "YYYYMMDD-HHMMSS", or those followed by "-N".
    const std::string_view stamp = file.substr(prefix.size(), file.size() - prefix.size() - 5);
    if (stamp.size() < 15 || !isDigits(stamp.substr(0, 8)) || stamp[8] != '-' ||
        !isDigits(stamp.substr(9, 6)))
        return false;
    // A bare trailing "-" fails, because isDigits rejects empty text.
    return stamp.size() == 15 || (stamp[15] == '-' && isDigits(stamp.substr(16)));
}

// Oldest first: a copy keeps its modification time when it is renamed, and of two of one
// time the numbered one was kept later.
std::vector<fs::path> datedCopies(const fs::path& folder, const std::string& name) {
    const std::string prefix = name + ".corrupt-";
    std::vector<std::tuple<fs::file_time_type, std::size_t, fs::path>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (isDated(entry.path().filename().string(), prefix))
            found.emplace_back(entry.last_write_time(error), entry.path().native().size(), entry.path());
    std::sort(found.begin(), found.end());
    std::vector<fs::path> paths;
    for (auto& each : found) paths.push_back(std::move(std::get<2>(each)));
    return paths;
}

}  // namespace

fs::path newest(const fs::path& folder, const std::string& name) { return folder / (name + ".corrupt.json"); }

std::error_code makeRoom(const fs::path& folder, const std::string& name, Room& room) {
    const fs::path aside = newest(folder, name);
    std::error_code error;
    // With no newest copy there is nothing to move, and no error is answered.
    if (!fs::exists(fs::symlink_status(aside, error))) return {};
    const fs::path dated = datedName(folder, name, aside);
    fs::rename(aside, dated, error);
    // A copy removed between the check and the rename counts as success, with room left unchanged.
    if (error == std::errc::no_such_file_or_directory) return {};  // gone meanwhile
    if (error) return error;
    room.dated = dated;
    const std::vector<fs::path> copies = datedCopies(folder, name);
    // Removes from the oldest end while more than datedCopiesKept remain. A path is recorded only
    // when remove_all reports it removed something.
    for (std::size_t i = 0; i + datedCopiesKept < copies.size(); ++i)
        if (fs::remove_all(copies[i], error) > 0) room.removed.push_back(copies[i]);
    return {};
}

}  // namespace corvalen::CorruptCopies
