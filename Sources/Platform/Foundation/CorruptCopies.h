#pragma once

// Damaged files kept for the user to look at: the newest beside the file as
// "<name>.corrupt.json", each one it would replace as "<name>.corrupt-<YYYYMMDD-HHMMSS>.json"
// after its modification time (local), with "-2", "-3"… before ".json" when that name is
// taken. At most `datedCopiesKept` dated copies stay, the oldest dropped first, so that a
// second damage never costs the first one's copy.
//
//     CorruptCopies::Room room;
//     if (auto error = CorruptCopies::makeRoom(folder, "timeback", room)) ... // keep the file
//     rename(file, CorruptCopies::newest(folder, "timeback"));

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace corvalen::CorruptCopies {

inline constexpr std::size_t datedCopiesKept = 5;

std::filesystem::path newest(const std::filesystem::path& folder, const std::string& name);

// What making room did: where the newest copy went (empty when there was none) and the
// dated copies removed.
struct Room {
    std::filesystem::path dated;
    std::vector<std::filesystem::path> removed;
};

// Moves the newest copy, if any, to its dated name and removes the oldest dated copies
// beyond the kept number. An error when the newest copy could not move: then it must not
// be written over.
std::error_code makeRoom(const std::filesystem::path& folder, const std::string& name, Room& room);

}  // namespace corvalen::CorruptCopies
