#pragma once

// Folders that hold the user's own records: readable by the user alone and kept
// out of backups.

#include <filesystem>
#include <system_error>

namespace corvalen::PrivateFolder {

// The extended attribute that marks a folder as one to leave out of backups.
inline constexpr const char* excludedFromBackupAttribute = "user.corvalen.excludedFromBackup";

// Creates `folder` with any missing parents, each with mode 0700, and marks it
// as excluded from backups (where the file system keeps extended attributes).
// Whatever already exists at the path is left exactly as it is. Returns the
// creation error, if any.
[[nodiscard]] std::error_code make(const std::filesystem::path& folder);

}  // namespace corvalen::PrivateFolder
