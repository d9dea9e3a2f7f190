#pragma once

// Replacing a file whole, as the platform's atomic data write does: the new contents go
// to a hidden temporary file beside it, are flushed to the disk and renamed over it, and
// the folder's entry is flushed too. A reader sees the old contents or the new, never a
// part, and after a crash the file holds one of the two.

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <system_error>

namespace corvalen {

// Writes `bytes` as the whole of `file`, whose folder must exist, with exactly the
// permissions given (the umask does not apply). On failure the error of the first
// step that failed is answered, the file is left as it was and no temporary file is
// left behind (unless removing it failed too).
[[nodiscard]] std::error_code writeAtomically(const std::filesystem::path& file, std::string_view bytes,
                                              mode_t permissions = 0600);

// A new name beside `file` for writing it: "." + its name + "." + a random UUID in its
// upper-case text form, so that a half-written file is hidden and two writers never
// share one.
std::filesystem::path temporaryPath(const std::filesystem::path& file);

}  // namespace corvalen
