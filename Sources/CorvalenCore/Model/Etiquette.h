#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvalen {

// Timing of the notices about what the tiler did on its own, in seconds.
struct Etiquette {
    Etiquette() = delete;

    // How long an automatic action can be undone.
    static constexpr double undoSeconds = 10;
    // How long the quiet line stays up.
    static constexpr double lineSeconds = 2.5;
    // An automatic action this soon after the previous one joins its notice.
    static constexpr double batchSeconds = 1;
};

// Something the tiler did on its own that the user is told about.
class AutomaticAction {
public:
    enum class Kind { reopened };

    // A window of a relaunched app went back to its Workspace `space` (from 0);
    // `followed` when the user was taken along. `app` is the display name.
    static AutomaticAction reopened(std::string app, int space, bool followed) {
        return {Kind::reopened, std::move(app), space, followed};
    }

    Kind kind() const { return kindValue; }
    const std::string& app() const { return appValue; }
    int space() const { return spaceValue; }
    bool followed() const { return followedValue; }

    friend bool operator==(const AutomaticAction&, const AutomaticAction&) = default;

private:
    AutomaticAction(Kind kind, std::string app, int space, bool followed)
        : kindValue(kind), appValue(std::move(app)), spaceValue(space), followedValue(followed) {}

    Kind kindValue;
    std::string appValue;
    int spaceValue;
    bool followedValue;
};

// For the log: the case with its labelled payload, such as
// reopened(app: "Mail", space: 2, followed: false).
std::string description(const AutomaticAction& action);

// The one-line notice telling the user what the tiler did on its own.
struct QuietLine {
    QuietLine() = delete;

    // The notice for `actions` (oldest first), naming `undoKey`, the key that
    // undoes them, when there is one. Empty for no actions.
    static std::string text(const std::vector<AutomaticAction>& actions,
                            const std::optional<std::string>& undoKey);
};

}  // namespace corvalen
