#include "CorvalenCore/Etiquette.h"

#include <fmt/format.h>

namespace corvalen {

namespace {

// A text as a quoted literal whose escapes keep one action on one log line,
// whatever the application calls itself.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (char character : text) {
        auto byte = static_cast<unsigned char>(character);
        switch (character) {
            case '"': result += "\\\""; break;
            case '\\': result += "\\\\"; break;
            case '\n': result += "\\n"; break;
            case '\r': result += "\\r"; break;
            case '\t': result += "\\t"; break;
            default:
                if (byte < 0x20 || byte == 0x7F)
                    result += fmt::format("\\u{{{:X}}}", byte);
                else
                    result += character;
        }
    }
    return result + "\"";
}

// Separates a notice from the key that undoes it: a space, a middle dot and a space.
constexpr const char* undoSeparator = " \u00B7 ";

std::string withUndo(std::string text, const std::optional<std::string>& undoKey, const char* hint) {
    if (undoKey) text += undoSeparator + *undoKey + " " + hint;
    return text;
}

}  // namespace

std::string description(const AutomaticAction& action) {
    switch (action.kind()) {
        case AutomaticAction::Kind::reopened:
            return fmt::format("reopened(app: {}, space: {}, followed: {})", quoted(action.app()),
                               action.space(), action.followed());
    }
    return {};
}

std::string QuietLine::text(const std::vector<AutomaticAction>& actions,
                            const std::optional<std::string>& undoKey) {
    if (actions.empty()) return "";
    if (actions.size() > 1)
        return withUndo(fmt::format("{} windows went back to their Workspaces", actions.size()), undoKey,
                        "keeps them here");
    const AutomaticAction& action = actions.front();
    // Workspaces are counted from 1 for the user; widened so that no index overflows.
    auto shownSpace = static_cast<long long>(action.space()) + 1;
    return withUndo(fmt::format("{} reopened in Workspace {}, where it was", action.app(), shownSpace),
                    undoKey, action.followed() ? "takes it back" : "keeps it here");
}

}  // namespace corvalen
