#pragma once

// The time-back record's file: read whole, written whole by an atomic rename, so
// a reader sees the old contents or the new, never a part.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "CorvalenCore/TimeBack.h"

namespace corvalen {

// Failures of writing a file that have no cause worth telling apart.
enum class FileError { fileWriteUnknown = 512 };

const std::error_category& fileErrorCategory();
std::error_code make_error_code(FileError error);

struct TimeBackFile {
    std::filesystem::path url;

    // The file `name`.json in `folder`.
    TimeBackFile(const std::filesystem::path& folder, std::string_view name);

    // The stored record; an empty one when the file is missing, unreadable or damaged.
    TimeBack read() const;

    // Replaces the file with `record`, making the folder when needed. On any
    // error the previous file is left as it was. Errors: an illegal byte
    // sequence for a day or action name that is no UTF-8, the folder's creation
    // error, or `FileError::fileWriteUnknown`.
    [[nodiscard]] std::error_code write(const TimeBack& record) const;

    // Removes the file; a file that is not there is fine.
    void erase() const;

    // A new name beside the file for writing it: "." + its name + "." + a random
    // UUID, so a half-written file is hidden and two writers never share one.
    std::filesystem::path temporaryURL() const;

    // The stored bytes: compact JSON with every level's keys in ascending order.
    static std::string encoded(const TimeBack& record);

    // Files larger than this are not ours and read as damaged.
    static constexpr std::uintmax_t largestReadable = 16 << 20;
};

}  // namespace corvalen

template <>
struct std::is_error_code_enum<corvalen::FileError> : std::true_type {};
