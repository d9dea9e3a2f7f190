#pragma once

// The time-back record's file: read whole, written whole through an atomic write, so
// a reader sees the old contents or the new, never a part. A file that is there but
// could not be read is logged by the read that found it, and kept aside before anything
// is written over it, so that a damaged file never costs the user the history it may
// still hold. The copy kept aside before moves to a dated name; the five newest of
// those stay.

#include <cstdint>
#include <filesystem>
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
    // Counts no day could hold are left out (and logged); the file is not kept aside for
    // them.
    TimeBack read();

    // Replaces the file with `record`, making the folder when needed. When the last read
    // found the file there but could not read it, the file is first renamed to
    // `asideURL()` and that is logged; when it cannot be, nothing is written. On any
    // error the previous file is left as it was. Errors: an illegal byte sequence for a
    // day or action name that is no UTF-8, the folder's creation error, or
    // `FileError::fileWriteUnknown`.
    [[nodiscard]] std::error_code write(const TimeBack& record);

    // Removes the file; a file that is not there is fine.
    void erase();

    // Where a damaged file is kept: `name`.corrupt.json beside it. The one kept there
    // before moves to `name`.corrupt-<its modification time, YYYYMMDD-HHMMSS>.json.
    std::filesystem::path asideURL() const;

    // Files larger than this are not ours and read as damaged.
    static constexpr std::uintmax_t largestReadable = 16 << 20;

private:
    // Moves the damaged file aside; false when it is still in the way.
    bool keepAside();

    bool damaged = false;  // the last read found a file it could not read
};

}  // namespace corvalen

template <>
struct std::is_error_code_enum<corvalen::FileError> : std::true_type {};
