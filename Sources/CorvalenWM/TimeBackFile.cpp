/*
 * Keeps a TimeBack record in <name>.json inside a folder. read returns an empty record when the
 * file is missing, and also marks the file damaged when it can't be read or decoded. The next
 * write then first renames the damaged file to <name>.corrupt.json, after moving any earlier aside
 * copy to a dated name and pruning dated copies to the newest five. A write that can't keep the
 * damaged file aside refuses to write over it. Otherwise writes encode the record, make the
 * private folder and write the file atomically.
 */
#include "CorvalenWM/TimeBackFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenWM/PrivateFolder.h"
#include "Platform/Foundation/AtomicWrite.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

namespace {

// Only fileWriteUnknown has a message of its own; any other code reads as an unknown file error.
class FileErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "corvalen.file"; }
    std::string message(int code) const override {
        return code == int(FileError::fileWriteUnknown) ? "the file could not be written"
                                                        : "unknown file error";
    }
};

// Built once, on first use, and shared by every caller.
const Logger& timeBackLog() {
    static const Logger log(std::string(ownBundleIdentifier), "timeback");
    return log;
}

// The record the file holds, or why it can't be read.
std::pair<std::optional<TimeBack>, std::string> load(const std::filesystem::path& url) {
    std::error_code error;
    // A missing file, a folder or any other failure to get a size ends here with the system's
    // message.
    auto size = std::filesystem::file_size(url, error);
    if (error) return {std::nullopt, error.message()};
    // The size limit is checked before a buffer of that size is allocated.
    if (size > TimeBackFile::largestReadable) return {std::nullopt, "larger than 16 MB"};
    std::ifstream file(url, std::ios::binary);
    std::string bytes(size, '\0');
    // A short read counts as failure, so a file that shrank after its size was taken is not
    // decoded.
    if (!file.read(bytes.data(), std::streamsize(size))) return {std::nullopt, "reading it failed"};
    std::optional<TimeBack> record = TimeBack::decoded(bytes);
    return {record, record ? "" : "not a time-back record"};
}

// Earlier damaged files: "<name>.corrupt-<YYYYMMDD-HHMMSS>.json" after their modification
// time, with "-2", "-3"… before ".json" when that name is taken.
constexpr std::size_t earlierCopiesKept = 5;

// The stamp comes from the copy's modification time in local time, and keeps its default of zeros
// if stat or the conversion fails. Any existing entry, a dangling link included, takes the name,
// so "stats.corrupt-<stamp>.json" gives way to "-2", then "-3", and so on.
std::filesystem::path datedCopyURL(const std::filesystem::path& copy, const std::string& name) {
    struct stat info {};
    std::tm local{};
    char stamp[32] = "00000000-000000";
    if (::stat(copy.c_str(), &info) == 0 && ::localtime_r(&info.st_mtime, &local))
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path url = copy.parent_path() / fmt::format("{}.corrupt-{}.json", name, stamp);
    std::error_code ignored;
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(url, ignored)); ++n)
        url = copy.parent_path() / fmt::format("{}.corrupt-{}-{}.json", name, stamp, n);
    return url;
}

// The part between the prefix and ".json" must be eight digits, a hyphen and six digits,
// optionally followed by a hyphen and at least one digit. "00000000-000000" and
// "00000000-000000-2" pass; "00000000-000000-" does not.
bool isDatedCopy(std::string_view file, std::string_view prefix) {
    if (!file.starts_with(prefix) || !file.ends_with(".json")) return false;
    const std::string_view stamp = file.substr(prefix.size(), file.size() - prefix.size() - 5);
    for (std::size_t i = 0; i < stamp.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(stamp[i])) && !(stamp[i] == '-' && (i == 8 || i == 15)))
            return false;
    return stamp.size() >= 15 && stamp[8] == '-' &&
           (stamp.size() == 15 || (stamp[15] == '-' && stamp.size() > 16));
}

// Oldest first: a copy keeps its modification time when it is renamed, and of two of one
// time the numbered one was kept later.
std::vector<std::filesystem::path> datedCopies(const std::filesystem::path& folder, const std::string& name) {
    const std::string prefix = name + ".corrupt-";
    // Sorting by time, then path length, then path puts "-10" after "-9" at the same time, which a
    // comparison of names alone would reverse.
    std::vector<std::tuple<std::filesystem::file_time_type, std::size_t, std::filesystem::path>> found;
    std::error_code error;
    // A folder that can't be opened yields no copies.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (isDatedCopy(entry.path().filename().string(), prefix))
            found.emplace_back(entry.last_write_time(error), entry.path().native().size(), entry.path());
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> urls;
    for (auto& each : found) urls.push_back(std::move(std::get<2>(each)));
    return urls;
}

// Moves the copy kept before to a dated name, and drops the oldest of those beyond the
// kept number.
std::error_code makeRoomAside(const std::filesystem::path& aside, const std::string& name) {
    std::error_code error;
    // With no earlier aside copy there is nothing to move, and a failed status check counts the
    // same way.
    if (!std::filesystem::exists(std::filesystem::symlink_status(aside, error))) return {};
    const std::filesystem::path dated = datedCopyURL(aside, name);
    std::filesystem::rename(aside, dated, error);
    if (error == std::errc::no_such_file_or_directory) return {};  // gone meanwhile
    // Any other rename failure stops here, before the damaged file is moved onto the aside name.
    if (error) return error;
    timeBackLog().log("kept the earlier damaged time back as %{public}s", dated.filename().string());
    const std::vector<std::filesystem::path> copies = datedCopies(aside.parent_path(), name);
    // Removes copies from the oldest end until five remain: with seven dated copies, the first two
    // go. A failed removal is only left unlogged, and the function still succeeds.
    for (std::size_t i = 0; i + earlierCopiesKept < copies.size(); ++i)
        if (std::filesystem::remove_all(copies[i], error) > 0)
            timeBackLog().log("removed %{public}s, the oldest damaged time back kept",
                              copies[i].filename().string());
    return {};
}

}  // namespace

// A single static category, since error codes compare categories by address.
const std::error_category& fileErrorCategory() {
    static const FileErrorCategory category;
    return category;
}

// Lets a FileError convert to std::error_code, as write does when it returns fileWriteUnknown.
std::error_code make_error_code(FileError error) { return {int(error), fileErrorCategory()}; }

// The file is <name>.json directly inside the folder.
TimeBackFile::TimeBackFile(const std::filesystem::path& folder, std::string_view name)
    : url(folder / (std::string(name) + ".json")) {}

// symlink_status is used, so a dangling link counts as present and then fails to load, while a
// failed status check counts as missing.
TimeBack TimeBackFile::read() {
    std::error_code error;
    bool there = std::filesystem::exists(std::filesystem::symlink_status(url, error));
    if (!there) {
        damaged = false;
        return {};
    }
    auto [record, why] = load(url);
    // A damaged file is not touched here; the flag makes the next write move it aside first.
    damaged = !record;
    if (damaged)
        timeBackLog().error(
            "the time back can't be read (%{public}s); counting afresh, and keeping it aside before it is "
            "written over",
            why);
    // Either way the caller gets a record to count into, empty when none could be read.
    return record.value_or(TimeBack{});
}

// Order matters: a record that won't encode or a folder that can't be made stops before anything
// on disk moves, and a damaged file that can't be kept aside is never written over.
std::error_code TimeBackFile::write(const TimeBack& record) {
    std::optional<std::string> bytes = record.encoded();
    if (!bytes) return std::make_error_code(std::errc::illegal_byte_sequence);
    if (std::error_code error = PrivateFolder::make(url.parent_path())) return error;
    if (damaged && !keepAside()) return FileError::fileWriteUnknown;
    // A truthy result from writeAtomically is taken as failure and reported as fileWriteUnknown.
    if (writeAtomically(url, *bytes)) return FileError::fileWriteUnknown;
    return {};
}

// Returns true when the damaged file is now aside or already gone; either case clears damaged. On
// any other failure damaged stays set, so each later write tries again and still refuses to
// overwrite.
bool TimeBackFile::keepAside() {
    const std::filesystem::path aside = asideURL();
    std::error_code error = makeRoomAside(aside, url.stem().string());
    // The rename runs only after room is made, so the earlier aside copy is not replaced.
    if (!error) std::filesystem::rename(url, aside, error);
    if (error && error != std::errc::no_such_file_or_directory) {  // gone meanwhile: nothing to keep
        timeBackLog().error(
            "the time back was damaged and couldn't be kept aside: %{public}s; it won't be "
            "written over",
            error.message());
        return false;
    }
    if (!error)
        timeBackLog().error("the time back was damaged; kept it as %{public}s and started afresh",
                            aside.filename().string());
    damaged = false;
    return true;
}

// stem drops only ".json": "stats.json" gives "stats.corrupt.json".
std::filesystem::path TimeBackFile::asideURL() const {
    return url.parent_path() / (url.stem().string() + ".corrupt.json");
}

// Errors, a missing file included, are ignored; clearing damaged means the next write moves
// nothing aside.
void TimeBackFile::erase() {
    std::error_code ignored;
    std::filesystem::remove(url, ignored);
    damaged = false;
}

}  // namespace corvalen
