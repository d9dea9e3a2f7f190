/*
 * Converts SavedLimits to and from compact JSON text. text writes the version, the boot time and
 * one object per window number. fromText parses without throwing and needs a version, a boot time
 * and a windows object. It rejects the whole text when the version is no integer within int range,
 * or when any entry fails entryFromJSON. entryFromJSON needs a string app, numeric width and
 * height, and limits that decode.
 */
#include "CorvalenWM/SavedLimits.h"

#include <nlohmann/json.hpp>

#include "CorvalenCore/StoredValues.h"

namespace corvalen {

namespace {

std::optional<SavedLimits::Entry> entryFromJSON(const nlohmann::json& json) {
    const nlohmann::json* app = storedMember(json, "app");
    const nlohmann::json* width = storedMember(json, "width");
    const nlohmann::json* height = storedMember(json, "height");
    const nlohmann::json* limits = storedMember(json, "limits");
    // Only app's kind is checked here; the other values are checked by the decoders below.
    if (!app || !app->is_string() || !width || !height || !limits) return std::nullopt;
    auto w = storedNumber(*width), h = storedNumber(*height);
    auto decoded = SizeLimits::fromJSON(*limits);
    if (!w || !h || !decoded) return std::nullopt;
    return SavedLimits::Entry{app->get<std::string>(), *w, *h, *decoded};
}

}  // namespace

std::string SavedLimits::text() const {
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& [window, entry] : windows)
        entries[window] = {{"app", entry.app},
                           {"width", entry.width},
                           {"height", entry.height},
                           {"limits", entry.limits.toJSON()}};
    nlohmann::json json = {{"version", version}, {"boot", boot}, {"windows", std::move(entries)}};
    // -1 gives one line with no indentation; invalid UTF-8 in strings is replaced rather than
    // throwing.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<SavedLimits> SavedLimits::fromText(std::string_view text) {
    // With exceptions off, bad text gives a discarded value instead of throwing.
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json* version = storedMember(json, "version");
    const nlohmann::json* boot = storedMember(json, "boot");
    const nlohmann::json* windows = storedMember(json, "windows");
    if (!version || !boot || !windows || !windows->is_object()) return std::nullopt;
    auto versionNumber = storedInteger(*version);
    auto bootTime = storedNumber(*boot);
    // A version such as 3000000000 is rejected because it would not fit the int field.
    if (!versionNumber || *versionNumber < INT32_MIN || *versionNumber > INT32_MAX || !bootTime)
        return std::nullopt;
    SavedLimits saved{static_cast<int>(*versionNumber), *bootTime, {}};
    for (const auto& [window, value] : windows->items()) {
        auto entry = entryFromJSON(value);
        // One bad entry discards the whole saved set, not just that window.
        if (!entry) return std::nullopt;
        saved.windows.emplace(window, *entry);
    }
    return saved;
}

}  // namespace corvalen
