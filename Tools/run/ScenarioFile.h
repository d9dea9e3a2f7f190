#pragma once

// The desktop a run leaves behind, kept in a JSON file for the next run: the other
// applications with their pids and windows (numbers, frames, titles, back to front),
// the front application and the machine's boot time. A restart of the system alone
// finds them again as it left them, as on a Mac.

#include <filesystem>
#include <optional>
#include <string>

#include "Platform/Controls/SampleDesktop.h"

namespace corvalen::run {

struct ScenarioFile {
    static constexpr int version = 1;

    // False when the file cannot be written whole; an earlier one then stays.
    static bool write(const std::filesystem::path& path, const SampleDesktop::Running& desktop);
    // Absent for a file that is missing or does not read whole, with the reason in `why`.
    static std::optional<SampleDesktop::Running> read(const std::filesystem::path& path, std::string& why);
};

}  // namespace corvalen::run
