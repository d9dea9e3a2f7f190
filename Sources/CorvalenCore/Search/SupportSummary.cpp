/*
 * Builds the plain-text diagnostics report from a SupportSummary and scrubs single lines of
 * foreign text before they go into it. text() lays the report out in a fixed order: a dated
 * header, the settings, displays, workspaces, windows not in a tile, then errors. Each section
 * after the header starts with a blank line and a heading that carries its count. The
 * anonymous-namespace helpers format sizes, screens, workspaces and lists for it. scrub() replaces
 * the home folder with "~", then runs the regex steps in order over the result, then cuts it to
 * length.
 */
#include "CorvalenCore/SupportSummary.h"

#include <array>
#include <cmath>

#include <fmt/format.h>

#include "CorvalenCore/Text.h"

namespace corvalen {

namespace {

constexpr std::string_view datePattern = "yyyy-MM-dd HH:mm ZZZZZ";
constexpr std::string_view missing = "\u2013";  // en dash
constexpr std::string_view by = "\u00D7";       // multiplication sign
// Counted in user-perceived characters, not bytes: cut keeps 239 characters and adds an ellipsis,
// so a cut line is exactly 240 characters.
constexpr size_t longestScrubbed = 240;

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) result += separator;
        result += parts[i];
    }
    return result;
}

// A missing side prints as the en dash: width 300 with no height gives "300×–".
std::string size(std::optional<double> width, std::optional<double> height) {
    auto side = [](std::optional<double> value) {
        return value ? SupportSummary::number(*value) : std::string(missing);
    };
    return side(width) + std::string(by) + side(height);
}

std::string screenLine(const SupportSummary::Screen& screen) {
    using S = SupportSummary;
    std::string line = "- " + screen.name + (screen.isMain ? " (main)" : "") + ": ";
    line += size(screen.frame.width(), screen.frame.height()) + " at " + S::number(screen.frame.minX()) +
            "," + S::number(screen.frame.minY());
    line += ", @" + S::number(screen.scale) + "x, usable ";
    line += size(screen.visible.width(), screen.visible.height()) + " at " +
            S::number(screen.visible.minX()) + "," + S::number(screen.visible.minY());
    if (!screen.tiled) line += ", not tiled";
    return line;
}

void appendWorkspace(std::vector<std::string>& lines, const SupportSummary::Workspace& workspace,
                     int current) {
    std::string header = fmt::format("Workspace {}", workspace.number);
    if (workspace.number == current) header += " (current)";
    // Only tiles with at least one column are listed; a workspace with none collapses to a single
    // "no windows" line.
    std::vector<const SupportSummary::Tiles*> shown;
    for (const auto& tiles : workspace.tiles)
        if (!tiles.columns.empty()) shown.push_back(&tiles);
    if (shown.empty()) {
        lines.push_back(header + ": no windows");
        return;
    }
    lines.push_back(header);
    for (const SupportSummary::Tiles* tiles : shown) {
        lines.push_back("  " + tiles->display + (tiles->focus ? " (Focus on)" : ""));
        for (size_t k = 0; k < tiles->columns.size(); ++k) {
            const auto& column = tiles->columns[k];
            if (column.empty()) continue;
            // Further windows line up under the first, past the column's label.
            const std::string prefix = fmt::format("    column {}: ", k + 1);
            lines.push_back(prefix + SupportSummary::describe(column.front()));
            // The prefix is ASCII, so its byte size is its width: "    column 2: " is 14 bytes,
            // and later windows get 14 spaces.
            for (size_t i = 1; i < column.size(); ++i)
                lines.push_back(std::string(prefix.size(), ' ') + SupportSummary::describe(column[i]));
        }
    }
}

template <class Item, class Describe>
void appendList(std::vector<std::string>& lines, const std::vector<Item>& items, Describe describe) {
    // An empty list still gets a line, so every section heading is followed by content.
    if (items.empty()) lines.push_back("  none");
    for (const Item& item : items) lines.push_back("- " + describe(item));
}

// Whether an occurrence of the home folder followed by `rest` is the home folder
// itself and not the start of a longer name ("/Users/al" in "/Users/alice").
bool endsHome(std::string_view home, std::string_view rest) {
    static constexpr std::array<std::string_view, 14> pathEnds{
        "\"", "\u201C", "\u201D", "'", "\u2018", "\u2019", ",", ";", "(", ")", "[", "]", "{", "}"};
    // A home ending in '/' is already a whole folder, and nothing after it, or a further '/', ends
    // the name.
    if (home.ends_with('/') || rest.empty() || rest.starts_with('/')) return true;
    if (text::isWhitespace(text::firstCharacter(rest))) return true;
    return std::any_of(pathEnds.begin(), pathEnds.end(),
                       [&](std::string_view end) { return rest.starts_with(end); });
}

std::string replacingHome(std::string_view line, std::string_view home) {
    // A home of fewer than two characters leaves the line unchanged.
    if (text::characterCount(home) < 2) return std::string(line);
    std::string result;
    size_t copied = 0;
    for (size_t at = line.find(home); at != std::string_view::npos;) {
        size_t end = at + home.size();
        if (!endsHome(home, line.substr(end))) {
            // A rejected occurrence resumes one byte later. For example, in "/Users/alice
            // /Users/al" the first match is skipped and the second becomes "~", giving
            // "/Users/alice ~".
            at = line.find(home, at + 1);
            continue;
        }
        result.append(line.substr(copied, at - copied)).append("~");
        copied = end;
        // Searching resumes past the replaced text, so no byte is replaced twice.
        at = line.find(home, end);
    }
    return result.append(line.substr(copied));
}

struct ScrubStep {
    std::optional<text::Regex> pattern;
    std::string_view replacement;
};

// Compiled once; every pattern is a constant that the tests compile.
const std::vector<ScrubStep>& scrubSteps() {
    // Order matters, because each step sees the previous step's output. Links go first, so an
    // address inside a link becomes part of "<link>". Quotes are replaced before paths, so a
    // quoted path becomes a quote placeholder. The path pattern's lookbehind skips a slash that
    // follows a word character, dot or colon.
    static const std::vector<ScrubStep> steps{
        {text::Regex::make(R"([A-Za-z][A-Za-z0-9+.-]*://\S+)"), "<link>"},
        {text::Regex::make("[^\\s@<>\"\u201C\u201D]+@[^\\s@<>\"\u201C\u201D]+\\.[A-Za-z]{2,}"), "<email>"},
        {text::Regex::make("\u201C[^\u201D]*\u201D"), "\u201C\u2026\u201D"},
        {text::Regex::make("\u2018[^\u2019]*\u2019"), "\u2018\u2026\u2019"},
        {text::Regex::make(R"("[^"]*")"), "\"\u2026\""},
        {text::Regex::make("(?<![\\w.:])~?/[^\\s/\"\u201C\u201D'\u2018\u2019,;()\\[\\]{}]"
                           "[^\"\u201C\u201D'\u2018\u2019,;()\\[\\]{}\\n]*"),
         "<path>"},
    };
    return steps;
}

std::string cut(std::string line) {
    const std::vector<std::string_view> characters = text::characterViews(line);
    // Character boundaries come from text::characterViews, so a cut never splits a character.
    if (characters.size() <= longestScrubbed) return line;
    const std::string_view last = characters[longestScrubbed - 1];
    // Truncating at the start of the 240th character keeps the first 239 whole.
    line.resize(size_t(last.data() - line.data()));
    return line + "\u2026";
}

}  // namespace

std::string SupportSummary::number(double value) {
    // 1512.0 gives "1512" and 2.46 gives "2.5". Zero is tested apart so that -0.0 prints "0", not
    // "-0". Non-finite values take the one-decimal branch.
    if (std::isfinite(value) && std::trunc(value) == value)
        return value == 0 ? "0" : fmt::format("{:.0f}", value);
    return fmt::format("{:.1f}", value);
}

std::string SupportSummary::limitsText(const SizeLimits& limits) {
    const std::pair least{limits.minWidth, limits.minHeight};
    const std::pair most{limits.maxWidth, limits.maxHeight};
    // "fixed" needs all four bounds present and min equal to max. Otherwise min and max are listed
    // separately, and the result is empty when no bound is set.
    if (least.first && least.second && most.first && most.second && least == most)
        return "fixed " + size(least.first, least.second);
    std::vector<std::string> parts;
    if (least.first || least.second) parts.push_back("min " + size(least.first, least.second));
    if (most.first || most.second) parts.push_back("max " + size(most.first, most.second));
    return joined(parts, ", ");
}

std::string SupportSummary::describe(const Window& window) {
    // The state is always the first fact, even when it is empty.
    std::vector<std::string> facts{window.state};
    if (window.kind) facts.emplace_back(rawValue(*window.kind));
    if (!window.resizable) facts.emplace_back("fixed size");
    if (window.limits && !window.limits->isEmpty()) facts.push_back(limitsText(*window.limits));
    return fmt::format("{} {}: {}", window.id, window.app, joined(facts, ", "));
}

std::string SupportSummary::text() const { return text(text::systemTimeZoneIdentifier()); }

std::string SupportSummary::text(std::string_view timeZoneIdentifier) const {
    // The date pattern is applied in the en_US_POSIX locale, so the header does not vary with the
    // user's language.
    std::vector<std::string> lines{
        "CorvalenWM diagnostics, " + text::formattedDate(made, datePattern, timeZoneIdentifier), app, system};
    for (const std::string& setting : settings) lines.push_back("  " + setting);

    lines.insert(lines.end(), {"", fmt::format("Displays ({})", screens.size())});
    for (const Screen& screen : screens) lines.push_back(screenLine(screen));

    lines.insert(lines.end(),
                 {"", fmt::format("Workspaces: {}, current {}", workspaces.size(), currentWorkspace)});
    for (const Workspace& workspace : workspaces) appendWorkspace(lines, workspace, currentWorkspace);

    lines.insert(lines.end(), {"", fmt::format("Not in a tile ({})", untiled.size())});
    // Uses describe, the same formatter the tiled windows use.
    appendList(lines, untiled, describe);

    lines.insert(lines.end(), {"", fmt::format("Errors in the last day ({})", errors.size())});
    appendList(lines, errors, [](const std::string& message) { return message; });
    // The trailing newline ends the last line too.
    return joined(lines, "\n") + "\n";
}

std::string SupportSummary::scrub(std::string_view line, std::string_view home) {
    std::string result = replacingHome(line, home);
    for (const ScrubStep& step : scrubSteps())
        if (step.pattern) result = step.pattern->replacingMatches(result, step.replacement);
    // Cutting comes last, so placeholders count toward the 240-character limit.
    return cut(std::move(result));
}

}  // namespace corvalen
