/*
 * Keeps the time-back record in a JSON file named after the given name inside a folder. read loads
 * and decodes it and sets a damaged flag when the file is there but unusable. write encodes,
 * creates the private folder, and if the flag is set first renames the damaged file aside through
 * CorruptCopies, then writes atomically. erase removes the file. keepAside and erase clear the
 * flag, as does a read that finds no file, so a damaged file is kept aside at most once before it
 * is written over.
 */
#include "CorvalenWM/TimeBackFile.h"

#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "CorvalenCore/BundleIdentifier.h"
#include "CorvalenWM/PrivateFolder.h"
#include "Platform/Foundation/AtomicWrite.h"
#include "Platform/Foundation/CorruptCopies.h"
#include "Platform/Log/Logger.h"

namespace corvalen {

namespace {

// Gives FileError codes a category; only fileWriteUnknown has its own message.
class FileErrorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "corvalen.file"; }
    std::string message(int code) const override {
        return code == int(FileError::fileWriteUnknown) ? "the file could not be written"
                                                        : "unknown file error";
    }
};

// One logger per process, made on first use.
const Logger& timeBackLog() {
    static const Logger log(std::string(ownBundleIdentifier), "timeback");
    return log;
}

// The record the file holds, or why it can't be read.
std::pair<std::optional<TimeBack>, std::string> load(const std::filesystem::path& url) {
    std::error_code error;
    auto size = std::filesystem::file_size(url, error);
    if (error) return {std::nullopt, error.message()};
    // The size is checked before the buffer is allocated, so an oversized file is refused without
    // reading it.
    if (size > TimeBackFile::largestReadable) return {std::nullopt, "larger than 16 MB"};
    std::ifstream file(url, std::ios::binary);
    std::string bytes(size, '\0');
    if (!file.read(bytes.data(), std::streamsize(size))) return {std::nullopt, "reading it failed"};
    std::optional<TimeBack> record = TimeBack::decoded(bytes);
    return {record, record ? "" : "not a time-back record"};
}

}  // namespace

const std::error_category& fileErrorCategory() {
    static const FileErrorCategory category;
    return category;
}

// Found by argument lookup, so write can return a FileError value as a std::error_code.
std::error_code make_error_code(FileError error) { return {int(error), fileErrorCategory()}; }

// For a name "timeBack" the file is "timeBack.json" in the folder.
TimeBackFile::TimeBackFile(const std::filesystem::path& folder, std::string_view name)
    : url(folder / (std::string(name) + ".json")) {}

TimeBack TimeBackFile::read() {
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link counts as present; a status
    // error counts as absent.
    bool there = std::filesystem::exists(std::filesystem::symlink_status(url, error));
    if (!there) {
        // A missing file is not damage: counting starts from an empty record.
        damaged = false;
        return {};
    }
    auto [record, why] = load(url);
    // Any load failure, including an unreadable size, marks the file damaged for the next write.
    damaged = !record;
    // Counts no day could hold are damage too, but of single values: the rest is worth
    // keeping where it is.
    if (int64_t dropped = record ? record->dropImpossibleCounts() : 0)
        timeBackLog().error("dropped %ld time-back counts below 0 or above 10000000 a day", dropped);
    if (damaged)
        timeBackLog().error(
            "the time back can't be read (%{public}s); counting afresh, and keeping it aside before it is "
            "written over",
            why);
    // A damaged file yields an empty record, the same as a missing one.
    return record.value_or(TimeBack{});
}

std::error_code TimeBackFile::write(const TimeBack& record) {
    std::optional<std::string> bytes = record.encoded();
    // Encoding comes first, so a record that can't be encoded touches nothing on disk.
    if (!bytes) return std::make_error_code(std::errc::illegal_byte_sequence);
    if (std::error_code error = PrivateFolder::make(url.parent_path())) return error;
    // If the damaged file can't be kept aside, nothing is written, so it is never overwritten.
    if (damaged && !keepAside()) return FileError::fileWriteUnknown;
    if (writeAtomically(url, *bytes)) return FileError::fileWriteUnknown;
    return {};
}

bool TimeBackFile::keepAside() {
    const std::filesystem::path aside = asideURL();
    CorruptCopies::Room room;
    // Older kept copies are renamed or removed first; an error here skips the rename and is
    // handled below.
    std::error_code error = CorruptCopies::makeRoom(url.parent_path(), url.stem().string(), room);
    if (!room.dated.empty())
        timeBackLog().log("kept the earlier damaged time back as %{public}s", room.dated.filename().string());
    for (const std::filesystem::path& removed : room.removed)
        timeBackLog().log("removed %{public}s, the oldest damaged time back kept",
                          removed.filename().string());
    if (!error) std::filesystem::rename(url, aside, error);
    // A file that vanished meanwhile leaves nothing to keep, so it counts as success.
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
    // Cleared so later writes overwrite normally instead of keeping aside again.
    damaged = false;
    return true;
}

std::filesystem::path TimeBackFile::asideURL() const {
    return CorruptCopies::newest(url.parent_path(), url.stem().string());
}

void TimeBackFile::erase() {
    std::error_code ignored;
    // Removal errors are ignored, and the flag is cleared because nothing is left to keep aside.
    std::filesystem::remove(url, ignored);
    damaged = false;
}

}  // namespace corvalen
