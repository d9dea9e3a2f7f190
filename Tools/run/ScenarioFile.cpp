/*
 * Saves a SampleDesktop::Running to a JSON file and loads it back. write turns each app and window
 * into an object through appJSON and windowJSON, adds each window's pid and number, and writes the
 * text atomically. read parses the text, then desktopFrom walks it with small helpers that each
 * throw Unreadable on a missing key, a wrong type or an out-of-range value, so the first fault
 * ends the read and its reason reaches `why`. Apps are read before windows, because each window's
 * pid must belong to an app already read.
 */
#include "Tools/run/ScenarioFile.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/AtomicWrite.h"

namespace corvalen::run {

namespace {

using nlohmann::json;

// A part of the file that does not read: the whole file is then left unused.
struct Unreadable {
    // The reason read hands its caller in `why`, worded to follow "the file does not read
    // because".
    std::string why;
};

// One name-to-policy table serves both directions: policyName for writing and appFrom for checking
// and mapping on reading; the function-local static is built once, on first use.
const std::map<std::string, NSApplicationActivationPolicy>& policies() {
    static const std::map<std::string, NSApplicationActivationPolicy> named{
        {"regular", NSApplicationActivationPolicy::regular},
        {"accessory", NSApplicationActivationPolicy::accessory},
        {"prohibited", NSApplicationActivationPolicy::prohibited}};
    return named;
}

// Reverse lookup by a linear scan over the three entries; a policy not in the table is written as
// "regular".
std::string policyName(NSApplicationActivationPolicy policy) {
    for (const auto& [name, value] : policies())
        if (value == policy) return name;
    return "regular";
}

// Written as [x, y, width, height], the order windowFrom reads back with numbers(entry, "frame",
// 4).
json rectangle(const CGRect& frame) { return {frame.minX(), frame.minY(), frame.width(), frame.height()}; }

json size(const CGSize& size) { return {size.width, size.height}; }

// The Finder's desktop is below every window and on every Space.
bool isDesktop(const WindowSpec& setup) {
    // Needs both the desktop icon level and a spaces list that is present but empty; windowFrom
    // rebuilds such a window through WindowSpec::desktop rather than field by field.
    return setup.layer == kCGDesktopIconWindowLevel && setup.spaces && setup.spaces->empty();
}

json windowJSON(const WindowSpec& setup) {
    json window{{"frame", rectangle(setup.frame)}, {"title", setup.title},
                {"desktop", isDesktop(setup)},     {"layer", setup.layer},
                {"minimized", setup.minimized},    {"tabs", setup.tabs},
                {"resizable", setup.resizable}};
    // Optional fields are left out when absent; reading turns a missing key back into nullopt, so
    // absence survives the round trip.
    if (setup.role) window["role"] = *setup.role;
    if (setup.subrole) window["subrole"] = *setup.subrole;
    if (setup.quirks.minSize) window["minSize"] = size(*setup.quirks.minSize);
    if (setup.quirks.maxSize) window["maxSize"] = size(*setup.quirks.maxSize);
    return window;
}

json appJSON(const SampleDesktop::Running::App& app) {
    const AppSpec& setup = app.setup;
    // An app without a pid is written as 0, which appFrom refuses with "an application has no
    // pid".
    json entry{{"pid", setup.pid.value_or(0)},
               {"name", setup.name},
               {"policy", policyName(setup.policy)},
               {"hidden", app.hidden},
               {"reopenDelay", setup.reopenDelay}};
    if (setup.bundleID) entry["bundleID"] = *setup.bundleID;
    if (setup.bundlePath) entry["bundlePath"] = *setup.bundlePath;
    if (setup.reopenWindow) entry["reopenWindow"] = windowJSON(*setup.reopenWindow);
    return entry;
}

// Only called on objects: every caller has checked is_object first, or reads from the top-level
// object desktopFrom checked.
const json& member(const json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) throw Unreadable{std::string("no \"") + key + "\""};
    return *found;
}

template <class Number>
Number integer(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_number_integer()) throw Unreadable{std::string("\"") + key + "\" is no whole number"};
    const auto wide = value.get<int64_t>();
    if (wide < int64_t{std::numeric_limits<Number>::min()} ||
        wide > int64_t{std::numeric_limits<Number>::max()})
        throw Unreadable{std::string("\"") + key + "\" is out of range"};
    return static_cast<Number>(wide);
}

// Takes the value itself rather than a key, so it also checks array elements; NaN, infinities and
// magnitudes above `largest` are refused, for instance a reopenDelay of 61 against its limit of
// 60.
double number(const json& value, const char* key, double largest) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || std::abs(value.get<double>()) > largest)
        throw Unreadable{std::string("\"") + key + "\" is no number within reach"};
    return value.get<double>();
}

std::string text(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_string()) throw Unreadable{std::string("\"") + key + "\" is no text"};
    return value.get<std::string>();
}

std::optional<std::string> optionalText(const json& object, const char* key) {
    // Absent gives nullopt, but a key that is present with a non-string value, null included,
    // still throws.
    if (!object.contains(key)) return std::nullopt;
    return text(object, key);
}

bool flag(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_boolean()) throw Unreadable{std::string("\"") + key + "\" is not true or false"};
    return value.get<bool>();
}

// Points beyond any screen a Mac drives are no frame a window has.
constexpr double farthest = 1e6;

// The array must have exactly `count` elements, each finite and within ±farthest; a frame of [0,
// 0, 800, 600] passes, and [0, 0, 800] does not.
std::vector<double> numbers(const json& object, const char* key, size_t count) {
    const json& value = member(object, key);
    if (!value.is_array() || value.size() != count)
        throw Unreadable{std::string("\"") + key + "\" is not " + std::to_string(count) + " numbers"};
    std::vector<double> read;
    for (const json& one : value) read.push_back(number(one, key, farthest));
    return read;
}

std::optional<CGSize> optionalSize(const json& object, const char* key) {
    if (!object.contains(key)) return std::nullopt;
    std::vector<double> read = numbers(object, key, 2);
    // Width and height may be zero but not negative.
    if (read[0] < 0 || read[1] < 0) throw Unreadable{std::string("\"") + key + "\" is a negative size"};
    return CGSize{read[0], read[1]};
}

const json& array(const json& object, const char* key) {
    const json& value = member(object, key);
    if (!value.is_array()) throw Unreadable{std::string("\"") + key + "\" is no list"};
    return value;
}

// Checks run in the order of the lines below, so the reason given is the first that fails.
WindowSpec windowFrom(const json& entry) {
    if (!entry.is_object()) throw Unreadable{"a window is no object"};
    std::vector<double> frame = numbers(entry, "frame", 4);
    if (frame[2] < 0 || frame[3] < 0) throw Unreadable{"a window has a negative size"};
    // Each tab is an element of its own: a count beyond any window's is no tab group.
    if (const int tabs = integer<int>(entry, "tabs"); tabs < 0 || tabs > 1000)
        throw Unreadable{"a window has " + std::to_string(tabs) + " tabs"};
    // A desktop window returns here: its title, role, layer and other keys go unread, though
    // "tabs" has already been required and checked above.
    if (flag(entry, "desktop")) return WindowSpec::desktop({frame[0], frame[1], frame[2], frame[3]});
    return {.frame = {frame[0], frame[1], frame[2], frame[3]},
            .title = text(entry, "title"),
            .role = optionalText(entry, "role"),
            .subrole = optionalText(entry, "subrole"),
            .minimized = flag(entry, "minimized"),
            .tabs = integer<int>(entry, "tabs"),
            .layer = integer<int>(entry, "layer"),
            .resizable = flag(entry, "resizable"),
            .quirks = {.minSize = optionalSize(entry, "minSize"), .maxSize = optionalSize(entry, "maxSize")}};
}

SampleDesktop::Running::App appFrom(const json& entry) {
    if (!entry.is_object()) throw Unreadable{"an application is no object"};
    const std::string policy = text(entry, "policy");
    // Checking membership first means the policies().at(policy) below cannot throw.
    if (!policies().contains(policy)) throw Unreadable{"an application has the unknown policy " + policy};
    const auto pid = integer<int32_t>(entry, "pid");
    if (pid <= 0) throw Unreadable{"an application has no pid"};
    AppSpec setup{.bundleID = optionalText(entry, "bundleID"),
                  .name = text(entry, "name"),
                  .policy = policies().at(policy),
                  .bundlePath = optionalText(entry, "bundlePath"),
                  .pid = pid};
    // Guarded by contains, so the lookup by key on a const json finds an entry.
    if (entry.contains("reopenWindow")) setup.reopenWindow = windowFrom(entry["reopenWindow"]);
    setup.reopenDelay = number(member(entry, "reopenDelay"), "reopenDelay", 60);
    // Together with the limit of 60 above, this keeps reopenDelay within 0 to 60.
    if (setup.reopenDelay < 0) throw Unreadable{"an application reopens before it is asked"};
    return {.setup = std::move(setup), .hidden = flag(entry, "hidden")};
}

SampleDesktop::Running desktopFrom(const json& file) {
    if (!file.is_object()) throw Unreadable{"it holds no object"};
    // Only the exact current version reads; frontmost is not checked against the pids of the apps.
    if (integer<int>(file, "version") != ScenarioFile::version) throw Unreadable{"it is of another version"};
    SampleDesktop::Running desktop{.frontmost = integer<int32_t>(file, "frontmost"),
                                   .bootTime = number(member(file, "bootTime"), "bootTime", 1e11)};
    std::set<int32_t> pids;
    for (const json& entry : array(file, "apps")) {
        desktop.apps.push_back(appFrom(entry));
        // appFrom always sets pid, so the dereference holds; insert's second is false for a pid
        // seen before.
        if (!pids.insert(*desktop.apps.back().setup.pid).second)
            throw Unreadable{"two applications share a pid"};
    }
    std::set<uint32_t> numbers;
    for (const json& entry : array(file, "windows")) {
        if (!entry.is_object()) throw Unreadable{"a window is no object"};
        // windowFrom reads the same object, which ignores the pid and number keys sitting beside
        // the window's own keys.
        SampleDesktop::Running::Window window{.pid = integer<int32_t>(entry, "pid"),
                                              .number = integer<uint32_t>(entry, "number"),
                                              .setup = windowFrom(entry)};
        if (!pids.contains(window.pid)) throw Unreadable{"a window has no application"};
        // Window numbers must be non-zero and unique across the file.
        if (window.number == 0 || !numbers.insert(window.number).second)
            throw Unreadable{"two windows share a number"};
        desktop.windows.push_back(std::move(window));
    }
    return desktop;
}

}  // namespace

// Returns true exactly when writeAtomically's result converts to false; the file is written with
// mode 0644.
bool ScenarioFile::write(const std::filesystem::path& path, const SampleDesktop::Running& desktop) {
    json apps = json::array();
    for (const auto& app : desktop.apps) apps.push_back(appJSON(app));
    json windows = json::array();
    for (const auto& window : desktop.windows) {
        json entry = windowJSON(window.setup);
        entry["pid"] = window.pid;
        entry["number"] = window.number;
        windows.push_back(std::move(entry));
    }
    // The version comes from ScenarioFile::version, the one value desktopFrom accepts on reading.
    const json file{{"version", version},
                    {"bootTime", desktop.bootTime},
                    {"frontmost", desktop.frontmost},
                    {"apps", apps},
                    {"windows", windows}};
    // A title need not be valid UTF-8: what is not is written as U+FFFD.
    return !writeAtomically(path, file.dump(2, ' ', false, json::error_handler_t::replace) + "\n", 0644);
}

std::optional<SampleDesktop::Running> ScenarioFile::read(const std::filesystem::path& path,
                                                         std::string& why) {
    std::ifstream stream(path);
    // A file that is missing or cannot be opened is reported as absent.
    if (!stream) {
        why = "there is none";
        return std::nullopt;
    }
    std::stringstream contents;
    contents << stream.rdbuf();
    // With exceptions off, malformed text yields a discarded value instead of a throw.
    const json file = json::parse(contents.str(), nullptr, false);
    if (file.is_discarded()) {
        why = "it is no JSON";
        return std::nullopt;
    }
    try {
        return desktopFrom(file);
    } catch (const Unreadable& unreadable) {
        why = unreadable.why;
    } catch (const json::exception& error) {
        why = error.what();
    }
    return std::nullopt;
}

}  // namespace corvalen::run
